// Text output at the cursor: on the graphics screen 8 x 8 glyphs drawn
// opaque on colour 0 (not clipped by the viewport), on the text screen
// character and attribute cells. Line ends and wrapping scroll the text
// window when they pass its last row.

#include <algorithm>
#include <cstring>

#include "platform/core/pacing.h"
#include "platform/display/display.h"
#include "platform/display/font.h"

namespace orv {

Nanos Display::PutCharacter(uint8_t code) {
  Nanos cost = pacing::kCharacter;
  if (cursor_column_ > text_columns()) cost += NewLine();  // the pending wrap
  if (mode_ == 13) {
    const uint8_t colour = static_cast<uint8_t>(foreground_);
    const int left = 8 * (cursor_column_ - 1), top = 8 * (cursor_row_ - 1);
    for (int y = 0; y < 8; ++y) {
      uint8_t bits = kFont8x8[code][y];
      uint8_t* pixel = &pixels_[(top + y) * kWidth + left];
      for (int x = 0; x < 8; ++x) pixel[x] = (bits & (0x80 >> x)) ? colour : 0;
    }
  } else {
    text_[(cursor_row_ - 1) * kTextColumns + (cursor_column_ - 1)] = {code, TextAttribute()};
  }
  ++cursor_column_;
  dirty_ = true;
  return cost;
}

Nanos Display::NewLine() {
  cursor_column_ = 1;
  if (cursor_row_ < window_bottom_) {
    ++cursor_row_;
    dirty_ = dirty_ || mode_ != 13;
    return pacing::kOperation;
  }
  // On the window's last row, or below the window: the window scrolls and
  // the cursor stands on its last row.
  cursor_row_ = window_bottom_;
  return pacing::kOperation + ScrollWindow();
}

Nanos Display::ScrollWindow() {
  const int rows = window_bottom_ - window_top_ + 1;
  dirty_ = true;
  if (mode_ == 13) {
    const size_t row_bytes = 8 * kWidth;
    uint8_t* top = &pixels_[(window_top_ - 1) * row_bytes];
    std::memmove(top, top + row_bytes, (rows - 1) * row_bytes);
    std::memset(top + (rows - 1) * row_bytes, 0, row_bytes);
    return static_cast<Nanos>(rows) * row_bytes * pacing::kScrolledByte;
  }
  auto top = text_.begin() + (window_top_ - 1) * kTextColumns;
  std::copy(top + kTextColumns, top + rows * kTextColumns, top);
  std::fill(top + (rows - 1) * kTextColumns, top + rows * kTextColumns,
            TextCell{' ', TextAttribute()});
  return static_cast<Nanos>(rows) * kTextColumns * 2 * pacing::kScrolledByte;
}

Nanos Display::PrintText(const std::string& s, bool line_end) {
  Nanos cost = pacing::kOperation;
  const int room = text_columns() - cursor_column_ + 1;
  if (cursor_column_ != 1 && static_cast<int>(s.size()) > room) cost += NewLine();
  for (char c : s) cost += PutCharacter(static_cast<uint8_t>(c));
  if (line_end) cost += NewLine();
  return cost;
}

Nanos Display::PrintNumber(double value, bool line_end, bool bare) {
  std::string text = FormatNumber(value);
  if (bare) {
    if (text[0] == ' ') text.erase(0, 1);
  } else {
    text += ' ';
  }
  return PrintText(text, line_end);
}

}  // namespace orv
