// The rows of the graphics screen that changed from one frame to the next.

#include "platform/web/screen_changes.h"

#include <cstring>

namespace orv {

namespace {

bool SamePalette(const std::array<PaletteEntry, 256>& a, const std::array<PaletteEntry, 256>& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue) return false;
  return true;
}

}  // namespace

RowSpan ScreenChanges::Take(const Display& display) {
  const int mode = display.mode();
  const auto& pixels = display.pixels();
  // A changed palette can recolour rows whose bytes stay equal, so it makes the whole image count
  // as changed.
  const bool whole = mode != 13 || mode_ != 13 || !SamePalette(display.palette(), palette_);
  // Stored before the return below, so the first mode 13 frame after any other mode comes out
  // whole.
  mode_ = mode;
  if (mode != 13) return RowSpan{};
  palette_ = display.palette();
  if (whole) {
    pixels_ = pixels;
    return RowSpan{};
  }
  auto row_same = [&](int y) {
    return std::memcmp(&pixels[static_cast<size_t>(y) * Display::kWidth],
                       &pixels_[static_cast<size_t>(y) * Display::kWidth], Display::kWidth) == 0;
  };
  int first = 0, last = Display::kHeight - 1;
  while (first <= last && row_same(first)) ++first;
  while (last >= first && row_same(last)) --last;
  // The explicit 0 matters: a default RowSpan means all rows.
  if (first > last) return RowSpan{0, 0};
  const size_t from = static_cast<size_t>(first) * Display::kWidth;
  const size_t to = static_cast<size_t>(last + 1) * Display::kWidth;
  // Rows outside the span already match, so copying this band alone leaves pixels_ equal to the
  // frame.
  std::memcpy(&pixels_[from], &pixels[from], to - from);
  // One span covers everything between: changes in rows 50 and 120 alone give {50, 71}.
  return RowSpan{first, last - first + 1};
}

}  // namespace orv
