#pragma once
// Reading text back from the screen: glyphs recognised on the graphics
// screen, characters of the text screen.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/display.h"

namespace orv {

// The text in row `row` of the graphics screen, `count` cells from
// `column` on, recognised glyph by glyph; '?' for a cell that holds none.
inline std::string TextOnScreen(const Display& d, int row, int column, int count) {
  // Each glyph's pattern (which of its 64 pixels are set), drawn once.
  static const std::vector<std::pair<char, uint64_t>> glyphs = [] {
    auto pattern = [](const Display& g) {
      uint64_t bits = 0;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) bits = bits << 1 | (g.Pixel(x, y) != 0);
      return bits;
    };
    std::vector<std::pair<char, uint64_t>> all;
    Display g;
    g.SetScreenMode(13);
    g.SetTextColour(15);
    // Printable codes first, so that a blank cell reads as a blank.
    for (int pass = 0; pass < 2; ++pass) {
      for (int code = 0; code < 256; ++code) {
        const bool printable = code >= 32 && code < 127;
        if ((pass == 0) != printable) continue;
        g.MoveCursor(1, 1, {}, {}, {});
        g.PrintText(std::string(1, static_cast<char>(code)), false);
        all.push_back({static_cast<char>(code), pattern(g)});
      }
    }
    return all;
  }();
  std::string text;
  for (int c = column; c < column + count; ++c) {
    uint64_t bits = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        bits = bits << 1 | (d.Pixel(8 * (c - 1) + x, 8 * (row - 1) + y) != 0);
    char found = '?';
    for (const auto& [code, pattern] : glyphs)
      if (pattern == bits) {
        found = code;
        break;
      }
    text += found;
  }
  return text;
}

// The colour of the glyph pixels of one text cell (0 for a blank cell).
inline int TextColourAt(const Display& d, int row, int column) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (int p = d.Pixel(8 * (column - 1) + x, 8 * (row - 1) + y)) return p;
  return 0;
}

// Row `row` of the text screen, `count` characters from `column` on.
inline std::string TextScreenAt(const Display& d, int row, int column, int count) {
  std::string s;
  for (int c = column; c < column + count; ++c) s += static_cast<char>(d.Cell(row, c).character);
  return s;
}

}  // namespace orv
