// The display as RGB or RGBA pixels and as UTF-8 text.

#include "platform/display/render.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/display/cp437.h"
#include "platform/display/display.h"
#include "platform/display/font.h"

namespace orv {

namespace {

constexpr int kCellWidth = 9, kCellHeight = 16;

// A colour as shown: red, green, blue and an opaque alpha, of which an
// RGB image takes the first three.
using Rgba = std::array<uint8_t, 4>;

// Where the pixels go: Channels bytes a pixel (3 or 4), rows top to bottom.
// The count is part of the type, so that each pixel is one copy of a size
// the compiler knows.
template <int Channels>
struct Pixels {
  uint8_t* data;
  int width;
};

uint8_t Component(uint8_t six_bits) { return static_cast<uint8_t>((six_bits * 255 + 31) / 63); }

// The colours of palette entries as shown, worked out once per frame rather
// than once per pixel.
template <size_t N>
std::array<Rgba, N> ShownColours(const std::array<PaletteEntry, 256>& palette) {
  std::array<Rgba, N> colours;
  for (size_t i = 0; i < N; ++i)
    colours[i] = {Component(palette[i].red), Component(palette[i].green), Component(palette[i].blue),
                  255};
  return colours;
}

template <int Channels>
void PutPixel(const Pixels<Channels>& image, int x, int y, const Rgba& colour) {
  std::memcpy(image.data + (static_cast<size_t>(y) * image.width + x) * Channels, colour.data(), Channels);
}

template <int Channels>
void RenderGraphics(const Display& display, const Pixels<Channels>& image) {
  const std::array<Rgba, 256> colours = ShownColours<256>(display.palette());
  uint8_t* out = image.data;
  for (const uint8_t index : display.pixels()) {
    std::memcpy(out, colours[index].data(), Channels);
    out += Channels;
  }
}

// The 16 text colours are those of the first 16 default palette entries.
template <int Channels>
void RenderCell(const Pixels<Channels>& image, int row, int column, const TextCell& cell, bool blink_on,
                const std::array<Rgba, 16>& colours) {
  const Rgba& fg = colours[cell.attribute & 0x0F];
  const Rgba& bg = colours[(cell.attribute >> 4) & 0x07];
  const bool hidden = (cell.attribute & 0x80) && !blink_on;
  // Line-drawing characters continue into the ninth column.
  const bool extend = cell.character >= 0xC0 && cell.character <= 0xDF;
  for (int y = 0; y < kCellHeight; ++y) {
    const uint8_t bits = hidden ? 0 : kFont8x16[cell.character][y];
    for (int x = 0; x < kCellWidth; ++x) {
      const bool on = x < 8 ? (bits & (0x80 >> x)) : (extend && (bits & 0x01));
      PutPixel(image, column * kCellWidth + x, row * kCellHeight + y, on ? fg : bg);
    }
  }
}

template <int Channels>
void RenderCursor(const Pixels<Channels>& image, const Display& display,
                  const std::array<Rgba, 16>& colours) {
  const int row = display.cursor_row() - 1;
  const int column = std::min(display.cursor_column(), Display::kTextColumns) - 1;
  const TextCell& cell = display.Cell(row + 1, column + 1);
  const Rgba& fg = colours[cell.attribute & 0x0F];
  for (int line = display.cursor_start(); line <= display.cursor_stop() && line < kCellHeight; ++line)
    for (int x = 0; x < kCellWidth; ++x)
      PutPixel(image, column * kCellWidth + x, row * kCellHeight + line, fg);
}

template <int Channels>
void RenderText(const Display& display, bool blink_on, const Pixels<Channels>& image) {
  const std::array<Rgba, 16> colours = ShownColours<16>(DefaultPalette());
  for (int row = 0; row < Display::kTextRows; ++row)
    for (int column = 0; column < Display::kTextColumns; ++column)
      RenderCell(image, row, column, display.Cell(row + 1, column + 1), blink_on, colours);
  if (display.cursor_visible() && blink_on) RenderCursor(image, display, colours);
}

// The size of the screen's image in the display's mode.
int ImageWidth(const Display& display) {
  return display.mode() == 13 ? Display::kWidth : Display::kTextColumns * kCellWidth;
}
int ImageHeight(const Display& display) {
  return display.mode() == 13 ? Display::kHeight : Display::kTextRows * kCellHeight;
}

template <int Channels>
void Render(const Display& display, bool blink_on, const Pixels<Channels>& image) {
  if (display.mode() == 13) RenderGraphics(display, image);
  else RenderText(display, blink_on, image);
}

}  // namespace

bool HasBlinking(const Display& display) {
  if (display.mode() != 0) return false;
  if (display.cursor_visible()) return true;
  for (const TextCell& cell : display.text())
    if (cell.attribute & 0x80) return true;
  return false;
}

RgbImage RenderScreen(const Display& display, bool blink_on) {
  RgbImage image{ImageWidth(display), ImageHeight(display), {}};
  image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  Render(display, blink_on, Pixels<3>{image.rgb.data(), image.width});
  return image;
}

void RenderScreenRgba(const Display& display, bool blink_on, RgbaImage& image) {
  image.width = ImageWidth(display);
  image.height = ImageHeight(display);
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  Render(display, blink_on, Pixels<4>{image.rgba.data(), image.width});
}

std::string TextScreenAsUtf8(const Display& display) {
  std::string out;
  size_t kept = 0;  // up to the end of the last row with text
  for (int row = 1; row <= Display::kTextRows; ++row) {
    std::string line;
    for (int column = 1; column <= Display::kTextColumns; ++column) {
      uint8_t code = display.Cell(row, column).character;
      AppendUtf8(line, code == 0 ? U' ' : Cp437ToUnicode(code));
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
    if (!line.empty()) kept = out.size();
  }
  out.resize(kept);
  return out;
}

}  // namespace orv
