#pragma once
// Screenshots: the screen exactly as the machine holds it, as a PNG file
// named orvantis-NNN.png with the next free number from 001.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/render.h"

namespace orv {

class Display;
class FileStore;

// An RGB image as the bytes of a PNG file; none for a malformed image.
std::optional<std::string> EncodePng(const RgbImage& image);

// A name that a screenshot is saved by: orvantis-001.png to orvantis-99999.png.
bool IsScreenshotName(std::string_view name);

// The name of the next screenshot in `directory`: the lowest number from
// 001 on that nothing there has yet (no file, no directory, no link).
std::filesystem::path NextScreenshotPath(const std::filesystem::path& directory);

// Saves the screen in `directory` as a new file through `store`, never
// through a link and never over anything already there; returns the
// file's path, or an empty path when it could not be written.
std::filesystem::path SaveScreenshot(const Display& display, const std::filesystem::path& directory,
                                     FileStore& store);

}  // namespace orv
