// Screenshots: PNG files of the screen, and the name of the next one.

#include "platform/sdl/screenshot.h"

#include <png.h>

#include <cstdio>
#include <system_error>

namespace orv {

bool WritePng(const std::string& path, const RgbImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3)
    return false;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // libpng removes a file it could not finish.
  const bool written =
      png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return written;
}

std::filesystem::path NextScreenshotPath(const std::filesystem::path& directory) {
  for (int number = 1;; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "orvantis-%03d.png", number);
    std::filesystem::path path = directory / name;
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error) return path;
    if (error) return {};
  }
}

std::filesystem::path SaveScreenshot(const Display& display, const std::filesystem::path& directory) {
  std::filesystem::path path = NextScreenshotPath(directory);
  if (path.empty() || !WritePng(path.string(), RenderScreen(display))) return {};
  return path;
}

}  // namespace orv
