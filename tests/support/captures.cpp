// Captures for tests: PNG files written as screenshots are, and read back.

#include "tests/support/captures.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "platform/display/display.h"
#include "platform/sdl/screenshot.h"

namespace orv {

// The image is encoded before the file is opened, so a failed encoding leaves a file already at
// `path` untouched.
bool WritePng(const std::string& path, const RgbImage& image) {
  const std::optional<std::string> png = EncodePng(image);
  if (!png) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(png->data(), 1, png->size(), file) == png->size();
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here first.
  if (std::fclose(file) != 0) written = false;
  if (!written) std::remove(path.c_str());
  return written;
}

bool CaptureScreenPng(const Display& display, const std::string& path) {
  return WritePng(path, RenderScreen(display));
}

std::string CaptureText(const Display& display) { return TextScreenAsUtf8(display); }

std::optional<RgbImage> ReadPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng's simplified reader wants a zeroed structure with its version set before the first
  // call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // Set before the buffer is sized, since PNG_IMAGE_SIZE depends on it: 3 bytes per pixel, so 320
  // by 200 gives 192000.
  image.format = PNG_FORMAT_RGB;
  RgbImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

}  // namespace orv
