#pragma once
// Indexed (palette) PNG pictures: the form in which the game's art is kept
// and edited. A pixel is a palette index, exactly as the game stores it.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/assetmaker/game_palette.h"

namespace orv::assets {

// Every failure of the tools: a message that names the file and the fault.
struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width x height indices, rows top to bottom

  IndexedImage() = default;
  IndexedImage(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  uint8_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
  uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

struct IndexedPng {
  IndexedImage image;
  std::vector<Rgb8> palette;  // as stored in the file (up to 256 entries)
};

// Reads an 8-bit (or packed 1/2/4-bit) palette PNG. Any other colour type
// is refused with a message that asks for an indexed picture.
IndexedPng ReadIndexedPng(const std::string& path);

// Writes the picture with the game's palette, all 256 entries, or with
// another palette (to see a picture as it looks at some other moment).
void WriteIndexedPng(const std::string& path, const IndexedImage& image);
void WriteIndexedPng(const std::string& path, const IndexedImage& image,
                     const std::array<Rgb8, 256>& palette);

// Refuses a picture whose palette shows a used index in another colour than
// the game does (so that a picture saved with a foreign palette is caught
// before its indices turn into the wrong colours).
void CheckGamePalette(const IndexedPng& png, const std::string& path);

}  // namespace orv::assets
