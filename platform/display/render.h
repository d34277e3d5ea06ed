#pragma once
// Turns what the display holds into RGB pixels: the graphics screen at
// 320 x 200 in the current palette (each 6-bit component c shown as
// c x 255 / 63, rounded), the text screen at 720 x 400 in 9 x 16 cells.
// Used by the window's host, the screenshots and the captures of the
// tests; the page's host takes the same pixels as RGBA.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/time.h"

namespace orv {

class Display;

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width x height x 3, rows top to bottom
};

// blink_on: the phase of the blinking text (colours 16 to 31) and cursor.
RgbImage RenderScreen(const Display& display, bool blink_on = true);

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width x height x 4, rows top to bottom
};

// The same pixels with an opaque alpha (255) after each, as a browser's
// canvas takes them, into `image`, whose memory is kept from frame to frame.
void RenderScreenRgba(const Display& display, bool blink_on, RgbaImage& image);

// Blinking text and the cursor change phase every 16 frames of 70 Hz.
constexpr Nanos kBlinkPhase = 16 * kFrame;
inline bool BlinkOn(Nanos now) { return (now / kBlinkPhase) % 2 == 0; }

// Something on the text screen blinks: the cursor, or a character in one
// of the blinking colours 16 to 31.
bool HasBlinking(const Display& display);

// The text screen as UTF-8, one line per row, trailing blanks trimmed, up
// to the last row that holds text (nothing for an empty screen).
std::string TextScreenAsUtf8(const Display& display);

}  // namespace orv
