#pragma once
// Captures for tests: the screen as a PNG file, exactly as the player's
// screenshot shows it, and the text screen as UTF-8 text; and a PNG writer
// and reader for images of the tests' own.

#include <optional>
#include <string>

#include "platform/display/render.h"

namespace orv {

class Display;

// An RGB image as a PNG file, encoded as screenshots are; false (and no
// file) when it cannot be written.
bool WritePng(const std::string& path, const RgbImage& image);
// False when the file cannot be written.
bool CaptureScreenPng(const Display& display, const std::string& path);
// One line per row, trailing blanks trimmed.
std::string CaptureText(const Display& display);
// An 8-bit RGB or RGBA PNG file as RGB; none when it is not readable.
std::optional<RgbImage> ReadPng(const std::string& path);

}  // namespace orv
