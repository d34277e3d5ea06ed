// Screenshots: the screen encoded as PNG, the name of the next one, and saving it.

#include "platform/sdl/screenshot.h"

#include <png.h>

#include <cstdio>
#include <optional>
#include <system_error>

#include "platform/display/render.h"
#include "platform/files/file_store.h"

namespace orv {

namespace {

// Five digits, the most that IsScreenshotName accepts, so it recognises each name that
// NextScreenshotPath gives out.
constexpr int kLastNumber = 99999;

// The number is padded to at least three digits and grows beyond that: 7 gives orvantis-007.png,
// 1234 gives orvantis-1234.png.
std::filesystem::path ScreenshotPath(const std::filesystem::path& directory, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "orvantis-%03d.png", number);
  return directory / name;
}

}  // namespace

std::optional<std::string> EncodePng(const RgbImage& image) {
  // libpng is given only a pointer to the pixels, so a vector shorter than width * height * 3
  // would be read past its end.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3)
    return std::nullopt;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // The first call measures the file, the second writes it.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgb.data(), 0, nullptr))
    return std::nullopt;
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(), 0, nullptr))
    return std::nullopt;
  bytes.resize(size);
  return bytes;
}

bool IsScreenshotName(std::string_view name) {
  constexpr std::string_view kStart = "orvantis-", kEnd = ".png";
  if (!name.starts_with(kStart) || !name.ends_with(kEnd)) return false;
  // The length cannot wrap below zero: the start holds no dot, so start and end never overlap in a
  // name that has both.
  const std::string_view digits = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  if (digits.empty() || digits.size() > 5) return false;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  // Writing the number back refuses other spellings of it: "01" and "0001" both read as 1, which
  // is written 001.
  return number >= 1 && ScreenshotPath("", number).string() == name;
}

std::filesystem::path NextScreenshotPath(const std::filesystem::path& directory) {
  for (int number = 1; number <= kLastNumber; ++number) {
    std::filesystem::path path = ScreenshotPath(directory, number);
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as taken. A missing file may
    // set `error` too, which is why not_found is tested first.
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
    // The name is only free at this moment; CreateNew decides. Each attempt therefore searches
    // again, with the picture encoded once before the loop.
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
