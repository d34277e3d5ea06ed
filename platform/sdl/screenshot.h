#pragma once
// Screenshots: the screen exactly as the machine holds it, as a PNG file
// named orvantis-NNN.png with the next free number from 001.

#include <filesystem>
#include <string>

#include "platform/display/render.h"

namespace orv {

class Display;

// Writes an RGB image as a PNG file; false (and no file) on failure.
bool WritePng(const std::string& path, const RgbImage& image);

// The name of the next screenshot in `directory`: the lowest number from
// 001 on that no file there has yet.
std::filesystem::path NextScreenshotPath(const std::filesystem::path& directory);

// Saves the screen in `directory`; returns the file's path, or an empty
// path when it could not be written.
std::filesystem::path SaveScreenshot(const Display& display, const std::filesystem::path& directory);

}  // namespace orv
