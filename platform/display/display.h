#pragma once
// The VGA adapter: mode-13 screen memory (320 x 200, one palette index a
// pixel), the 256-entry palette, the 80 x 25 text screen, the viewport, the
// text window and cursor, and every drawing, text and image operation.
//
// Each operation returns the emulated time it costs (see pacing.h); the
// Machine adds it to its clock. Errors are thrown as RuntimeError.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/indexed_array.h"
#include "platform/core/time.h"
#include "platform/display/number_format.h"

namespace orv {

struct PaletteEntry {
  uint8_t red = 0, green = 0, blue = 0;  // 0 to 63 each
};

struct TextCell {
  uint8_t character = ' ';  // code page 437
  uint8_t attribute = 7;    // low nibble foreground, bits 4-6 background, bit 7 blink
};

enum class ClearPart { Whole, Viewport };
enum class PutAction { Copy, Xor };

class Display {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;
  static constexpr int kTextColumns = 80;
  static constexpr int kTextRows = 25;

  Display();  // text mode 0, as the program was started from

  // Mode 13 (graphics) or 0 (text); clears the screen. Mode 13 loads the
  // standard VGA default palette. Anything else: error 5. A change of mode
  // or text size also resets the viewport, the text window (rows 1 to 24),
  // the cursor position (1, 1) and the colours (15 on the graphics screen,
  // 7 on 0 on the text screen); the cursor's shape and visibility stay.
  Nanos SetScreenMode(int mode);
  // The screen's own size only (80 x 25 text, 40 x 25 graphics): else error 5.
  Nanos SetTextSize(int columns, int rows);
  // Whole: the screen to colour 0 (the text screen blank in the current
  // colours), the cursor to the text window's first row. Viewport: the
  // viewport only, the cursor stays.
  Nanos ClearScreen(ClearPart part);
  // packed = 65536 blue + 256 green + red; index 0-255, components 0-63: else error 5.
  Nanos SetPalette(int index, int64_t packed);

  // Drawing needs the graphics screen (else error 5) and is clipped to the
  // viewport; colours are taken modulo 256.

  Nanos DrawLine(int x1, int y1, int x2, int y2, int colour);
  Nanos DrawBox(int x1, int y1, int x2, int y2, int colour);
  Nanos FillBox(int x1, int y1, int x2, int y2, int colour);
  Nanos PlotPixel(int x, int y, int colour);
  Nanos DrawCircle(int x, int y, double radius, int colour);

  Nanos GetImage(int x1, int y1, int x2, int y2, ImageArray& array, int index);
  Nanos PutImage(const ImageArray& array, int index, int x, int y, PutAction action);

  Nanos SetViewport(int x1, int y1, int x2, int y2, std::optional<int> fill,
                    std::optional<int> border);
  Nanos ResetViewport();

  // Rows 1 <= top <= bottom <= 25; the cursor goes to (top, 1).
  Nanos SetTextWindow(int top, int bottom);
  Nanos SetTextColour(int foreground);
  Nanos SetTextColour(int foreground, int background);
  Nanos MoveCursor(std::optional<int> row, std::optional<int> column,
                   std::optional<bool> visible, std::optional<int> start,
                   std::optional<int> stop);
  // s holds code page 437 bytes.
  Nanos PrintText(const std::string& s, bool line_end);
  Nanos PrintNumber(double value, bool line_end, bool bare);

  // Copies for screen files: n bytes into screen memory from byte offset
  // `offset` on (screen memory is the pixels, row after row); bytes that
  // would fall beyond the 64000 bytes of the screen are dropped.
  Nanos CopyToScreen(size_t offset, const uint8_t* bytes, size_t n);

  // What the hosts and tests read.
  int mode() const { return mode_; }
  uint8_t Pixel(int x, int y) const { return pixels_[y * kWidth + x]; }
  const std::array<uint8_t, kWidth * kHeight>& pixels() const { return pixels_; }
  const std::array<PaletteEntry, 256>& palette() const { return palette_; }
  const std::array<TextCell, kTextColumns * kTextRows>& text() const { return text_; }
  const TextCell& Cell(int row, int column) const {  // 1-based, text mode
    return text_[(row - 1) * kTextColumns + (column - 1)];
  }
  // Columns of the current screen: 40 on the graphics screen, 80 on the text screen.
  int text_columns() const { return mode_ == 13 ? 40 : kTextColumns; }
  // The cursor's column is text_columns() + 1 after the last column was
  // written: the wrap is pending until the next character.
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_start() const { return cursor_start_; }
  int cursor_stop() const { return cursor_stop_; }
  int text_foreground() const { return foreground_; }
  int text_background() const { return background_; }
  int window_top() const { return window_top_; }
  int window_bottom() const { return window_bottom_; }

  // Set by every change of the screen or the palette; the Machine clears it
  // when it has presented the screen.
  bool dirty() const { return dirty_; }
  void ClearDirty() { dirty_ = false; }

 private:
  // The text window the machine starts with and returns to on a change of
  // mode or text size.
  static constexpr int kDefaultWindowTop = 1, kDefaultWindowBottom = 24;

  void ResetScreen(int mode);          // the state a change of mode leaves
  void ClearText();                    // every cell blank in the current colours
  void RequireGraphics() const;        // error 5 on the text screen
  bool InViewport(int x, int y) const;
  void PlotClipped(int x, int y, uint8_t colour);
  Nanos LineOfPoints(int x1, int y1, int x2, int y2, uint8_t colour);
  Nanos FillClipped(int x1, int y1, int x2, int y2, uint8_t colour);
  uint8_t TextAttribute() const;
  Nanos PutCharacter(uint8_t code);    // at the cursor, wrapping first when pending
  Nanos NewLine();                     // next row, scrolling at the window's bottom
  Nanos ScrollWindow();

  int mode_ = 0;
  std::array<uint8_t, kWidth * kHeight> pixels_{};
  std::array<PaletteEntry, 256> palette_{};
  std::array<TextCell, kTextColumns * kTextRows> text_{};

  // Viewport, inclusive, in screen coordinates.
  int view_x1_ = 0, view_y1_ = 0, view_x2_ = kWidth - 1, view_y2_ = kHeight - 1;

  int window_top_ = 1, window_bottom_ = 24;
  int cursor_row_ = 1, cursor_column_ = 1;
  bool cursor_visible_ = true;
  int cursor_start_ = 13, cursor_stop_ = 14;
  int foreground_ = 7, background_ = 0;

  bool dirty_ = true;
};

// The standard VGA mode-13 default palette.
const std::array<PaletteEntry, 256>& DefaultPalette();

}  // namespace orv
