#pragma once
// Reading the game's graphics screen back from a screenshot (320 x 200
// RGB): the text in a row of 8 x 8 cells, and the colour it is drawn in.
// Text cells are drawn opaque on colour 0, which is black in every
// palette the game uses, so a glyph's pixels are those that are not black.

#include <array>
#include <cstdint>
#include <string>

#include "platform/display/font.h"
#include "platform/display/render.h"

namespace orv {

inline std::array<uint8_t, 3> ShotPixel(const RgbImage& shot, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * shot.width + x) * 3;
  return {shot.rgb[at], shot.rgb[at + 1], shot.rgb[at + 2]};
}

inline bool ShotPixelLit(const RgbImage& shot, int x, int y) {
  return ShotPixel(shot, x, y) != std::array<uint8_t, 3>{0, 0, 0};
}

// `count` cells of text row `row` from `column` on (both from 1), '?' for
// a cell that shows no printable character.
inline std::string ShotText(const RgbImage& shot, int row, int column, int count) {
  std::string text;
  if (shot.width != 320 || shot.height != 200) return text;
  for (int c = column; c < column + count; ++c) {
    char found = '?';
    for (int code = 32; code < 127 && found == '?'; ++code) {
      bool same = true;
      for (int y = 0; y < 8 && same; ++y)
        for (int x = 0; x < 8 && same; ++x) {
          const bool set = kFont8x8[code][y] & (0x80 >> x);
          same = set == ShotPixelLit(shot, 8 * (c - 1) + x, 8 * (row - 1) + y);
        }
      if (same) found = static_cast<char>(code);
    }
    text += found;
  }
  return text;
}

// The colour of the first lit pixel of a text cell; black for a blank one.
inline std::array<uint8_t, 3> ShotTextColour(const RgbImage& shot, int row, int column) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (ShotPixelLit(shot, 8 * (column - 1) + x, 8 * (row - 1) + y))
        return ShotPixel(shot, 8 * (column - 1) + x, 8 * (row - 1) + y);
  return {0, 0, 0};
}

// A 6-bit palette component as the screenshot shows it.
inline uint8_t ShownComponent(int c) { return static_cast<uint8_t>((c * 255 + 31) / 63); }

}  // namespace orv
