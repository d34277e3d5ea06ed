#include "platform/sdl/screenshot.h"

#include <cstdio>
#include <system_error>

#include "platform/display/render.h"

namespace orv {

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
