// The desktop's icons and the window's icon, made from the icon picture.

#include "tools/assetmaker/icons.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>

namespace orv::assets {

namespace {

// The part of source pixel [i, i + 1) that the new pixel spanning
// [from, to) (in source pixels) covers.
double Overlap(int i, double from, double to) {
  // Pixel 1 against [0, 1.5) gives 1.5 - 1 = 0.5. Without an overlap the difference is negative,
  // and the maximum makes it 0.
  return std::max(0.0, std::min(to, i + 1.0) - std::max(from, double(i)));
}

}  // namespace

// Fills inward from the border through pixels of index 0 and makes those transparent. Black
// enclosed by the drawing is not reached and stays opaque.
RgbaImage IconFromPicture(const IndexedImage& picture) {
  const int w = picture.width, h = picture.height;
  std::vector<bool> clear(size_t(w) * h, false);
  std::vector<std::pair<int, int>> todo;
  auto reach = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const size_t i = size_t(y) * w + x;
    if (clear[i] || picture.pixels[i] != 0) return;
    // Marked before it is queued, so each pixel enters the list at most once and the fill ends.
    clear[i] = true;
    todo.emplace_back(x, y);
  };
  for (int x = 0; x < w; ++x) reach(x, 0), reach(x, h - 1);
  for (int y = 0; y < h; ++y) reach(0, y), reach(w - 1, y);
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    // Only the four direct neighbours are tried, so an outline whose pixels touch at their corners
    // still keeps the fill out.
    reach(x + 1, y), reach(x - 1, y), reach(x, y + 1), reach(x, y - 1);
  }
  RgbaImage icon{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
  for (size_t i = 0; i < clear.size(); ++i) {
    const Rgb8 c = GamePalette()[picture.pixels[i]];
    const uint8_t alpha = clear[i] ? 0 : 255;
    icon.rgba[4 * i] = clear[i] ? 0 : c.r;
    icon.rgba[4 * i + 1] = clear[i] ? 0 : c.g;
    icon.rgba[4 * i + 2] = clear[i] ? 0 : c.b;
    icon.rgba[4 * i + 3] = alpha;
  }
  return icon;
}

// Enlarging by a whole factor repeats pixels and keeps edges sharp; any other size averages the
// source area under each new pixel.
RgbaImage ScaleIcon(const RgbaImage& icon, int size) {
  if (icon.width <= 0 || icon.width != icon.height || size <= 0)
    throw ToolError("an icon must be square, and scaled to a size above 0");
  RgbaImage out{size, size, std::vector<uint8_t>(size_t(size) * size * 4)};
  const int from = icon.width;
  // From 32 to 64, k is 2 and each pixel becomes a 2 x 2 block; at the same size k is 1 and this
  // is a plain copy.
  if (size % from == 0) {
    const int k = size / from;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        std::copy_n(&icon.rgba[(size_t(y / k) * from + x / k) * 4], 4, &out.rgba[(size_t(y) * size + x) * 4]);
    return out;
  }
  const double step = double(from) / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double sum[4] = {0, 0, 0, 0}, area = 0;
      // From 3 to 2 pixels the step is 1.5, so new row 0 takes source rows 0 and 1, the second at
      // half weight. The limit to the source size matters when rounding in the step pushes the end
      // past the last row.
      for (int sy = int(y * step); sy < std::min(from, int(std::ceil((y + 1) * step))); ++sy) {
        for (int sx = int(x * step); sx < std::min(from, int(std::ceil((x + 1) * step))); ++sx) {
          const double weight = Overlap(sx, x * step, (x + 1) * step) * Overlap(sy, y * step, (y + 1) * step);
          const uint8_t* p = &icon.rgba[(size_t(sy) * from + sx) * 4];
          const double alpha = p[3] / 255.0;
          // Colours count by their opacity; otherwise the black stored in transparent pixels would
          // darken the icon's edges.
          for (int c = 0; c < 3; ++c) sum[c] += weight * alpha * p[c];
          sum[3] += weight * p[3];
          area += weight;
        }
      }
      uint8_t* q = &out.rgba[(size_t(y) * size + x) * 4];
      // Half red 200 and half transparent gives an alpha of 127.5, stored as 128, and a red of 100
      // / 0.5 = 200, the full colour again. With alpha 0 the colour is set to 0, which avoids
      // dividing by zero.
      const double alpha = sum[3] / area;
      q[3] = uint8_t(std::lround(alpha));
      for (int c = 0; c < 3; ++c)
        q[c] = alpha > 0 ? uint8_t(std::clamp(std::lround(sum[c] / area / (alpha / 255.0)), 0l, 255l)) : 0;
    }
  }
  return out;
}

void WriteRgbaPng(const std::string& path, const RgbaImage& image) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw ToolError(path + ": cannot be written");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so every later failure lands in this
  // branch, which frees the structures and removes the partial file. The three pointers are set
  // before it and not changed until writing is done, so they are still valid after a jump.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::remove(path.c_str());
    throw ToolError(path + ": cannot be written");
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, &image.rgba[size_t(y) * image.width * 4]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only at the close, so a full disk can show up here first.
  if (std::fclose(file) != 0) {
    std::remove(path.c_str());
    throw ToolError(path + ": cannot be written");
  }
}

std::string IconHeader(const RgbaImage& icon) {
  std::string out =
      "#pragma once\n"
      "// Made by the build from assets/art/icon.png (assetmaker window-icon): the\n"
      "// window's icon, RGBA.\n\n"
      "#include <cstdint>\n\n"
      "namespace orv {\n\n"
      "inline constexpr int kWindowIconWidth = " + std::to_string(icon.width) + ";\n" +
      "inline constexpr int kWindowIconHeight = " + std::to_string(icon.height) + ";\n" +
      "inline constexpr uint8_t kWindowIcon[] = {";
  // Sixteen values, four pixels, go on a line. The comma after the last value is allowed in an
  // initializer, and the array takes its length from the values.
  for (size_t i = 0; i < icon.rgba.size(); ++i)
    out += (i % 16 == 0 ? "\n    " : " ") + std::to_string(icon.rgba[i]) + ",";
  return out + "\n};\n\n}  // namespace orv\n";
}

}  // namespace orv::assets
