// Placeholder: the display operations are being written.
#include "platform/display.h"

namespace orv {

// Gives the display's operations bodies that take their arguments and report a cost of zero
// nanoseconds, so a caller that adds the results to its clock gains no time. SetScreenMode alone
// changes state: it stores the mode and marks the display dirty. The other operations neither read
// their arguments nor write to them.
Display::Display() {}
// The number is stored unchecked, and dirty_ is set even when the mode stays the same.
Nanos Display::SetScreenMode(int mode) { mode_ = mode; dirty_ = true; return 0; }
Nanos Display::SetTextSize(int, int) { return 0; }
Nanos Display::ClearScreen(ClearPart) { return 0; }
Nanos Display::SetPalette(int, int64_t) { return 0; }
Nanos Display::DrawLine(int, int, int, int, int) { return 0; }
Nanos Display::DrawBox(int, int, int, int, int) { return 0; }
Nanos Display::FillBox(int, int, int, int, int) { return 0; }
Nanos Display::PlotPixel(int, int, int) { return 0; }
Nanos Display::DrawCircle(int, int, double, int) { return 0; }
// The array comes in by writable reference but keeps the contents it had.
Nanos Display::GetImage(int, int, int, int, ImageArray&, int) { return 0; }
Nanos Display::PutImage(const ImageArray&, int, int, int, PutAction) { return 0; }
Nanos Display::SetViewport(int, int, int, int, std::optional<int>, std::optional<int>) { return 0; }
Nanos Display::ResetViewport() { return 0; }
Nanos Display::SetTextWindow(int, int) { return 0; }
Nanos Display::SetTextColour(int) { return 0; }
Nanos Display::SetTextColour(int, int) { return 0; }
Nanos Display::MoveCursor(std::optional<int>, std::optional<int>, std::optional<bool>,
                          std::optional<int>, std::optional<int>) { return 0; }
Nanos Display::PrintText(const std::string&, bool) { return 0; }
Nanos Display::PrintNumber(double, bool, bool) { return 0; }
Nanos Display::CopyToScreen(size_t, const uint8_t*, size_t) { return 0; }

}  // namespace orv
