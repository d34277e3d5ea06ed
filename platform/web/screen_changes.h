#pragma once
// Which rows of the graphics screen changed since the page last put a
// frame on its canvas: the page puts only those, so that a game, whose
// frames change a band of the playfield, costs the browser less than a
// fresh frame each time. Host-free, so that the native build tests it.

#include <array>
#include <cstdint>

#include "platform/display/display.h"

namespace orv {

// Rows `first` to `first + count - 1` of the screen's image; a count of
// kAllRows for the whole image, whatever its size.
struct RowSpan {
  static constexpr int kAllRows = -1;
  int first = 0;
  int count = kAllRows;
  bool none() const { return count == 0; }
};

class ScreenChanges {
 public:
  // The rows of `display`'s graphics screen that differ from the screen
  // taken last: all of them for the first, for the text screen, or after
  // the mode or the palette changed; none when nothing did. Takes this one.
  RowSpan Take(const Display& display);
  // The next Take gives every row (the page shows the other blink phase,
  // or lost its picture).
  void Forget() { mode_ = -1; }

 private:
  int mode_ = -1;
  std::array<uint8_t, Display::kWidth * Display::kHeight> pixels_{};
  std::array<PaletteEntry, 256> palette_{};
};

}  // namespace orv
