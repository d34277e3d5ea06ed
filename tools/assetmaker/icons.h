#pragma once
// The desktop's icons and the window's icon, made from the icon picture
// (assets/art/icon.png, painted by artgen): true colour with transparency.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetmaker/indexed_png.h"

namespace orv::assets {

struct RgbaImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // 4 bytes a pixel, rows top to bottom, alpha not premultiplied
};

// The picture in the game's colours, transparent where index 0 reaches the
// picture's edge through other 0s side by side (a 0 enclosed by the rim, a
// black pixel of the ship, stays opaque black).
RgbaImage IconFromPicture(const IndexedImage& picture);

// `icon` at `size` x `size`: a whole multiple of its size repeats each pixel
// (crisp, as the game shows its pixels); any other size averages the area
// that each new pixel covers, weighted by opacity.
RgbaImage ScaleIcon(const RgbaImage& icon, int size);

// An 8-bit RGBA PNG.
void WriteRgbaPng(const std::string& path, const RgbaImage& image);

// A C++ header that holds `icon` as orv::kWindowIcon (width, height, and
// its RGBA bytes).
std::string IconHeader(const RgbaImage& icon);

}  // namespace orv::assets
