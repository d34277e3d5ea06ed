#pragma once
// Turns what the display holds into RGB pixels: the graphics screen at
// 320 x 200 in the current palette (each 6-bit component c shown as
// c x 255 / 63, rounded), the text screen at 720 x 400 in 9 x 16 cells.
// Used by both hosts, the screenshots and the captures of the tests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv {

class Display;

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width x height x 3, rows top to bottom
};

// blink_on: the phase of the blinking text (colours 16 to 31) and cursor.
RgbImage RenderScreen(const Display& display, bool blink_on = true);

// The text screen as UTF-8, one line per row, trailing blanks trimmed, up
// to the last row that holds text (nothing for an empty screen).
std::string TextScreenAsUtf8(const Display& display);

// An RGB image as the bytes of a PNG file; none for a malformed image.
std::optional<std::string> EncodePng(const RgbImage& image);
// Writes an RGB image as a PNG file; false on failure.
bool WritePng(const std::string& path, const RgbImage& image);

}  // namespace orv
