// The display's modes, palette, viewport, text window, colours and cursor.

#include "platform/display/display.h"

#include "platform/core/errors.h"
#include "platform/core/pacing.h"

namespace orv {

namespace {

// What the screen showed before the program started.
constexpr char kStartupLine[] = "C:\\ORVANTIS>orvantis";

// Raises error 5 through Fail, which throws, so nothing after a failed check runs.
void Check(bool ok) {
  if (!ok) Fail(kIllegalFunctionCall);
}

}  // namespace

Display::Display() {
  ResetScreen(0);
  for (int i = 0; kStartupLine[i]; ++i)
    text_[i].character = static_cast<uint8_t>(kStartupLine[i]);
  // The row below the start-up line; the column stays 1 from ResetScreen.
  cursor_row_ = 2;
}

// Shared by the constructor and both mode calls. The cursor's visibility and shape are not reset
// here.
void Display::ResetScreen(int mode) {
  mode_ = mode;
  palette_ = DefaultPalette();
  pixels_.fill(0);
  // The mode and colours must be set before ClearText, which fills the cells with the attribute
  // that TextAttribute derives from them.
  foreground_ = mode == 13 ? 15 : 7;
  background_ = 0;
  ClearText();
  view_x1_ = 0, view_y1_ = 0, view_x2_ = kWidth - 1, view_y2_ = kHeight - 1;
  window_top_ = kDefaultWindowTop, window_bottom_ = kDefaultWindowBottom;
  cursor_row_ = 1, cursor_column_ = 1;
  dirty_ = true;
}

void Display::ClearText() {
  text_.fill(TextCell{' ', TextAttribute()});
  dirty_ = true;
}

Nanos Display::SetScreenMode(int mode) {
  Check(mode == 0 || mode == 13);
  ResetScreen(mode);
  return kWidth * kHeight * pacing::kFilledPixel;
}

Nanos Display::SetTextSize(int columns, int rows) {
  // Accepts only the size the current mode already has, yet a valid call still resets the whole
  // screen, palette and viewport included.
  Check(columns == text_columns() && rows == kTextRows);
  ResetScreen(mode_);
  return kWidth * kHeight * pacing::kFilledPixel;
}

Nanos Display::ClearScreen(ClearPart part) {
  // Text mode ignores the part asked for: the whole text goes, and the cursor returns to the top
  // row of the text window.
  if (mode_ != 13) {
    ClearText();
    cursor_row_ = window_top_, cursor_column_ = 1;
    return kTextColumns * kTextRows * pacing::kFilledPixel;
  }
  // Clears to colour 0 inside the viewport only and leaves the cursor where it is.
  if (part == ClearPart::Viewport) return FillClipped(view_x1_, view_y1_, view_x2_, view_y2_, 0);
  pixels_.fill(0);
  dirty_ = true;
  cursor_row_ = window_top_, cursor_column_ = 1;
  return kWidth * kHeight * pacing::kFilledPixel;
}

Nanos Display::SetPalette(int index, int64_t packed) {
  // Red is the low byte, then green, then blue: 0x3F0000 is full blue. The upper bound alone is
  // not enough, since 0x0000FF passes it with a red of 255; the check of each part refuses that.
  Check(index >= 0 && index <= 255 && packed >= 0 && packed <= 0x3F3F3F);
  PaletteEntry entry{static_cast<uint8_t>(packed & 0xFF), static_cast<uint8_t>((packed >> 8) & 0xFF),
                     static_cast<uint8_t>((packed >> 16) & 0xFF)};
  Check(entry.red <= 63 && entry.green <= 63 && entry.blue <= 63);
  palette_[index] = entry;
  dirty_ = true;
  return pacing::kPaletteWrite;
}

// ---- Viewport ----

void Display::RequireGraphics() const { Check(mode_ == 13); }

bool Display::InViewport(int x, int y) const {
  return x >= view_x1_ && x <= view_x2_ && y >= view_y1_ && y <= view_y2_;
}

Nanos Display::SetViewport(int x1, int y1, int x2, int y2, std::optional<int> fill,
                           std::optional<int> border) {
  RequireGraphics();
  // Corners may come in either order; InViewport needs the smaller one first.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  Check(x1 >= 0 && x2 < kWidth && y1 >= 0 && y2 < kHeight);
  Nanos cost = pacing::kOperation;
  if (border) {
    // One pixel outside the new viewport, as far as it lies on the screen.
    ResetViewport();
    // A viewport of 6, 4 to 312, 170 gets its border from 5, 3 to 313, 171.
    cost += DrawBox(x1 - 1, y1 - 1, x2 + 1, y2 + 1, *border);
  }
  view_x1_ = x1, view_y1_ = y1, view_x2_ = x2, view_y2_ = y2;
  if (fill) cost += FillClipped(x1, y1, x2, y2, static_cast<uint8_t>(*fill));
  return cost;
}

Nanos Display::ResetViewport() {
  RequireGraphics();
  view_x1_ = 0, view_y1_ = 0, view_x2_ = kWidth - 1, view_y2_ = kHeight - 1;
  return pacing::kOperation;
}

// ---- Text window, colours and cursor ----

Nanos Display::SetTextWindow(int top, int bottom) {
  Check(top >= 1 && top <= bottom && bottom <= kTextRows);
  window_top_ = top, window_bottom_ = bottom;
  cursor_row_ = top, cursor_column_ = 1;
  // In graphics mode a cursor move alone asks for no redraw.
  dirty_ = dirty_ || mode_ != 13;  // the cursor moved on the text screen
  return pacing::kOperation;
}

Nanos Display::SetTextColour(int foreground) {
  // Text colours 16 to 31 are the blinking forms of 0 to 15.
  Check(foreground >= 0 && foreground <= (mode_ == 13 ? 255 : 31));
  foreground_ = foreground;
  return pacing::kOperation;
}

Nanos Display::SetTextColour(int foreground, int background) {
  Check(mode_ != 13);  // the graphics screen has no text background
  Check(background >= 0 && background <= 15);
  // Checks the foreground before the background is stored, so a refused call changes neither.
  SetTextColour(foreground);
  background_ = background;
  return pacing::kOperation;
}

uint8_t Display::TextAttribute() const {
  if (mode_ == 13) return 7;
  uint8_t blink = foreground_ >= 16 ? 0x80 : 0;
  // Foreground 20 on background 1 gives 0x80, 0x10 and 4, together 0x94. Only three background
  // bits are kept, so 9 shows as 1.
  return static_cast<uint8_t>(blink | ((background_ & 7) << 4) | (foreground_ & 15));
}

Nanos Display::MoveCursor(std::optional<int> row, std::optional<int> column,
                          std::optional<bool> visible, std::optional<int> start,
                          std::optional<int> stop) {
  // An empty argument leaves its setting alone. All four checks come before the first assignment,
  // so one bad value changes nothing. The row is held to the screen, not to the text window.
  Check(!row || (*row >= 1 && *row <= kTextRows));
  Check(!column || (*column >= 1 && *column <= text_columns()));
  Check(!start || (*start >= 0 && *start <= 31));
  Check(!stop || (*stop >= 0 && *stop <= 31));
  if (row) cursor_row_ = *row;
  if (column) cursor_column_ = *column;
  if (visible) cursor_visible_ = *visible;
  if (start) cursor_start_ = *start;
  if (stop) cursor_stop_ = *stop;
  dirty_ = dirty_ || mode_ != 13;
  return pacing::kOperation;
}

}  // namespace orv
