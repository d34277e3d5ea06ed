// The machine's display operations: a step boundary, the operation on the
// display, and its emulated cost.

#include "platform/core/pacing.h"
#include "platform/files/screen_file.h"
#include "platform/machine/machine.h"

namespace orv {

// Carries out the program's drawing, text and screen-file requests. An operation first passes a
// step boundary, where input is taken in and a key handler may run or a quit be thrown, so its own
// drawing lands after the handler's. The display then does the work and returns its cost, which
// Spend adds to the emulated clock, sleeping when the clock gets too far ahead of the host. Screen
// files move bytes between the file store and the display's pixels.
void Machine::SetScreenMode(int mode) {
  Step();
  Spend(display_.SetScreenMode(mode));
}

void Machine::SetTextSize(int columns, int rows) {
  Step();
  Spend(display_.SetTextSize(columns, rows));
}

void Machine::ClearScreen(ClearPart part) {
  Step();
  Spend(display_.ClearScreen(part));
}

void Machine::SetPalette(int index, int64_t packed) {
  Step();
  Spend(display_.SetPalette(index, packed));
}

void Machine::DrawLine(int x1, int y1, int x2, int y2, int colour) {
  Step();
  Spend(display_.DrawLine(x1, y1, x2, y2, colour));
}

void Machine::DrawBox(int x1, int y1, int x2, int y2, int colour) {
  Step();
  Spend(display_.DrawBox(x1, y1, x2, y2, colour));
}

void Machine::FillBox(int x1, int y1, int x2, int y2, int colour) {
  Step();
  Spend(display_.FillBox(x1, y1, x2, y2, colour));
}

void Machine::PlotPixel(int x, int y, int colour) {
  Step();
  Spend(display_.PlotPixel(x, y, colour));
}

void Machine::DrawCircle(int x, int y, double radius, int colour) {
  Step();
  Spend(display_.DrawCircle(x, y, radius, colour));
}

void Machine::GetImage(int x1, int y1, int x2, int y2, ImageArray& array, int index) {
  Step();
  Spend(display_.GetImage(x1, y1, x2, y2, array, index));
}

void Machine::PutImage(const ImageArray& array, int index, int x, int y, PutAction action) {
  Step();
  Spend(display_.PutImage(array, index, x, y, action));
}

void Machine::SetViewport(int x1, int y1, int x2, int y2, std::optional<int> fill,
                          std::optional<int> border) {
  Step();
  Spend(display_.SetViewport(x1, y1, x2, y2, fill, border));
}

void Machine::ResetViewport() {
  Step();
  Spend(display_.ResetViewport());
}

void Machine::SetTextWindow(int top, int bottom) {
  Step();
  Spend(display_.SetTextWindow(top, bottom));
}

void Machine::SetTextColour(int foreground) {
  Step();
  Spend(display_.SetTextColour(foreground));
}

void Machine::SetTextColour(int foreground, int background) {
  Step();
  Spend(display_.SetTextColour(foreground, background));
}

void Machine::MoveCursor(std::optional<int> row, std::optional<int> column,
                         std::optional<bool> visible, std::optional<int> start,
                         std::optional<int> stop) {
  Step();
  Spend(display_.MoveCursor(row, column, visible, start, stop));
}

void Machine::PrintText(const std::string& text, bool line_end) {
  Step();
  Spend(display_.PrintText(text, line_end));
}

void Machine::PrintNumber(double value, bool line_end, bool bare) {
  Step();
  Spend(display_.PrintNumber(value, line_end, bare));
}

// ---- Screen files (platform/screen_file.h) ----

namespace {
constexpr size_t kScreenBytes = Display::kWidth * Display::kHeight;
static_assert(kScreenBytes == screen_file::kWholeScreen);
}  // namespace

void Machine::LoadScreen(const std::string& name, int offset) {
  Step();
  // Checked before the store is asked, so a bad offset fails without reading the file. The cast
  // keeps the comparison signed.
  if (offset < 0 || offset >= static_cast<int>(kScreenBytes)) Fail(kIllegalFunctionCall);
  std::string file = files_.store().ReadWhole(name, screen_file::kHeaderBytes + 0xFFFF);
  if (file.size() < screen_file::kHeaderBytes) Fail(kBadFileMode);
  size_t length = screen_file::Length(file);
  // The size check above keeps this subtraction from wrapping. If the header promises 1000 bytes
  // and 600 follow it, 600 are copied.
  size_t present = std::min(length, file.size() - screen_file::kHeaderBytes);
  Spend(display_.CopyToScreen(
      static_cast<size_t>(offset),
      reinterpret_cast<const uint8_t*>(file.data()) + screen_file::kHeaderBytes, present));
  // Raised only after the copy, so a file cut short still shows the part it has, and that part is
  // paid for.
  if (present < length) Fail(kBadFileMode);
}

void Machine::SaveScreen(const std::string& name, int offset, int length) {
  Step();
  // Negative values are refused first, because as size_t they would turn huge. The sum is made in
  // size_t, so two large ints cannot overflow it. A range ending exactly at the screen's end
  // passes.
  if (offset < 0 || length < 0 || static_cast<size_t>(offset) + length > kScreenBytes)
    Fail(kIllegalFunctionCall);
  std::string file = screen_file::Header(static_cast<unsigned>(offset), static_cast<unsigned>(length));
  const auto& pixels = display_.pixels();
  file.append(reinterpret_cast<const char*>(pixels.data()) + offset, length);
  files_.store().WriteWhole(name, file);
  // Charged after the write, so a save that throws costs no emulated time.
  Spend(static_cast<Nanos>(length) * pacing::kCopiedPixel);
}

}  // namespace orv
