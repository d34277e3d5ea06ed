// The screen wipes between pictures, and the palette routine.

#include <cmath>

#include "program/program.h"

namespace orv {

void ScreenEffect(SharedState& s, const std::string& kind, int colour) {
  Machine& m = s.machine;
  if (kind == "Line") {
    m.SetTextColour(colour);
    m.MoveCursor(24, 1);
    // Starting near the bottom row, the empty lines push the old picture up and off the screen.
    for (int i = 0; i < 26; ++i) m.PrintText("", true);
  } else if (kind == "Circle1") {
    for (int r = 1; r <= 200; ++r) {
      m.DrawCircle(160, 100, static_cast<float>(r), colour);
      // A second ring one row lower fills pixels that whole-number radii around a single centre
      // would miss.
      m.DrawCircle(160, 101, static_cast<float>(r), colour);
    }
  } else if (kind == "Circle2") {
    // Runs inward, so the middle of the picture goes last.
    for (int r = 200; r >= 1; --r) {
      m.DrawCircle(160, 100, static_cast<float>(r), colour);
      m.DrawCircle(160, 101, static_cast<float>(r), colour);
    }
  } else {
    ErrorHandler(s, "Case else");
  }
}

void SetPaletteColour(SharedState& s, int index, double red, double green, double blue) {
  // Blue is the high part, red the low: 0, 63, 63 gives 4144896. Fractions are dropped, so
  // RampWithProgress rounds its red first.
  double value = 65536.0 * std::floor(blue) + 256.0 * std::floor(green) + std::floor(red);
  value = std::nearbyint(value);
  // A blue of 32768 already fails here, before the palette is touched.
  if (value < -2147483648.0 || value > 2147483647.0) Fail(kOverflow);
  s.machine.SetPalette(index, static_cast<int64_t>(value));
}

}  // namespace orv
