#include "platform/sdl/screenshot.h"

#include <cstdio>
#include <optional>
#include <system_error>

#include "platform/file_store.h"
#include "platform/render.h"

namespace orv {

namespace {

constexpr int kLastNumber = 99999;

std::filesystem::path ScreenshotPath(const std::filesystem::path& directory, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "orvantis-%03d.png", number);
  return directory / name;
}

}  // namespace

std::filesystem::path NextScreenshotPath(const std::filesystem::path& directory) {
  for (int number = 1; number <= kLastNumber; ++number) {
    std::filesystem::path path = ScreenshotPath(directory, number);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return path;
    if (error) return {};
  }
  return {};
}

std::filesystem::path SaveScreenshot(const Display& display, const std::filesystem::path& directory,
                                     FileStore& store) {
  const std::optional<std::string> png = EncodePng(RenderScreen(display));
  if (!png) return {};
  // A name taken meanwhile (by another run, say) sends the picture on to
  // the next free one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path path = NextScreenshotPath(directory);
    if (path.empty()) return {};
    switch (store.CreateNew(path.string(), *png)) {
      case FileStore::Creation::Created:
        return path;
      case FileStore::Creation::Taken:
        continue;
      case FileStore::Creation::Failed:
        return {};
    }
  }
  return {};
}

}  // namespace orv
