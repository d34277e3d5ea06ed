// The text screen and text on the graphics screen: printing, wrapping, scrolling, colours, numbers.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/errors.h"
#include "platform/display/display.h"
#include "platform/display/font.h"
#include "tests/support/error_of.h"

namespace orv {
namespace {

// The characters of a text screen row, columns first to last.
std::string Row(const Display& d, int row, int first = 1, int last = 80) {
  std::string s;
  for (int c = first; c <= last; ++c) s += static_cast<char>(d.Cell(row, c).character);
  return s;
}

// Whether the 8 x 8 cell at (row, column) of the graphics screen shows
// `code` in `colour` on colour 0.
bool ShowsGlyph(const Display& d, int row, int column, uint8_t code, uint8_t colour) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // The high bit of a font row is its leftmost pixel: x = 0 tests 0x80, x = 7 tests 0x01.
      bool on = kFont8x8[code][y] & (0x80 >> x);
      // Rows and columns count from 1, pixels from 0, so cell (2, 3) starts at pixel (16, 8).
      // Pixels whose font bit is off must be 0, which also shows that the cell's background was
      // painted.
      if (d.Pixel(8 * column - 8 + x, 8 * row - 8 + y) != (on ? colour : 0)) return false;
    }
  return true;
}

void Move(Display& d, int row, int column) { d.MoveCursor(row, column, {}, {}, {}); }

TEST(TextScreenTest, StartsWithTheCommandThatStartedTheProgram) {
  Display d;
  EXPECT_EQ(d.mode(), 0);
  EXPECT_EQ(Row(d, 1, 1, 22), "C:\\ORVANTIS>orvantis  ");
  EXPECT_EQ(d.Cell(1, 1).attribute, 7);
  EXPECT_EQ(d.cursor_row(), 2);
  EXPECT_EQ(d.cursor_column(), 1);
}

TEST(TextScreenTest, PrintWrapsAndLeavesAPendingWrapAtTheLastColumn) {
  Display d;
  Move(d, 3, 78);
  d.PrintText("abcd", false);  // longer than the rest of the row: starts on the next
  EXPECT_EQ(Row(d, 3, 78, 80), "   ");
  EXPECT_EQ(Row(d, 4, 1, 4), "abcd");

  Move(d, 6, 1);
  // 85 characters fill the 80 columns of row 6 and put 5 on row 7, so the cursor ends at column 6.
  d.PrintText(std::string(85, 'x'), false);  // from column 1 it wraps
  EXPECT_EQ(d.cursor_row(), 7);
  EXPECT_EQ(d.cursor_column(), 6);

  Move(d, 9, 1);
  d.PrintText(std::string(80, 'y'), false);
  EXPECT_EQ(d.cursor_row(), 9);  // wrap pending
  d.PrintText("", true);         // a line end now moves down once only
  EXPECT_EQ(d.cursor_row(), 10);
  EXPECT_EQ(d.cursor_column(), 1);

  Move(d, 12, 1);
  d.PrintText(std::string(80, 'z'), false);
  d.PrintText("q", false);  // the pending wrap happens before the next character
  EXPECT_EQ(Row(d, 13, 1, 1), "q");
}

TEST(TextScreenTest, LineEndOnTheWindowsLastRowScrollsInTheCurrentColours) {
  Display d;
  d.SetTextSize(80, 25);
  d.SetTextWindow(3, 5);
  // Each row gets its own number as a mark, rows 1, 2 and 6 outside the window included, so the
  // check below can tell where a row went.
  for (int row = 1; row <= 6; ++row) {
    Move(d, row, 1);
    d.PrintText(std::string(1, static_cast<char>('0' + row)), false);
  }
  d.SetTextColour(14, 1);
  Move(d, 5, 1);
  d.PrintText("x", true);
  // The x replaces the 5, then the line end scrolls rows 3 to 5: the 3 is lost, the 4 moves to row
  // 3, the x to row 4, and row 5 becomes blank. Rows 1, 2 and 6 lie outside the window and stay.
  EXPECT_EQ(Row(d, 1, 1, 1) + Row(d, 2, 1, 1) + Row(d, 3, 1, 1) + Row(d, 4, 1, 1) +
                Row(d, 5, 1, 1) + Row(d, 6, 1, 1),
            "124x 6");
  // The new blank row takes the colours set last: background 1 in the high four bits, foreground
  // 14 in the low four.
  EXPECT_EQ(d.Cell(5, 1).attribute, 0x1E);
  EXPECT_EQ(d.cursor_row(), 5);
}

TEST(TextScreenTest, ColoursAndAttributes) {
  Display d;
  // A foreground of 16 or more blinks: 28 is 16 + 12, giving bit 0x80 and colour 12. Only three
  // bits of the attribute hold the background, so 9 appears there as 1, while text_background()
  // still returns the 9 that was set.
  d.SetTextColour(28, 9);  // blinking 12, background 9 shown as 1
  d.PrintText("A", false);
  EXPECT_EQ(d.Cell(2, 1).attribute, 0x80 | 0x10 | 12);
  EXPECT_EQ(d.text_background(), 9);
  d.SetTextColour(3);  // the background stays
  EXPECT_EQ(d.text_background(), 9);
}

TEST(TextScreenTest, PrintNumberPlacesTheFormatWithItsBlanks) {
  Display d;
  Move(d, 5, 1);
  // With the last argument false a number takes a blank after it, and one before it when it is not
  // negative: " 53 " and "-7 ". With it true both are left out: "12" and "-3". That makes 4 + 3 +
  // 2 + 2 = 11 columns, so the cursor stands at 12.
  d.PrintNumber(53, false, false);
  d.PrintNumber(-7, false, false);
  d.PrintNumber(12, false, true);
  d.PrintNumber(-3, false, true);
  EXPECT_EQ(Row(d, 5, 1, 12), " 53 -7 12-3 ");
  EXPECT_EQ(d.cursor_column(), 12);
}

TEST(TextScreenTest, ArgumentChecks) {
  Display text;
  Display graphics;
  graphics.SetScreenMode(13);
  // Limits differ between the two screens, so a case names the display it runs on: foreground 32
  // is too high for text, 256 for graphics, and column 41 is refused only where rows have 40
  // columns.
  const struct {
    const char* what;
    Display* d;
    std::function<void(Display&)> call;
  } cases[] = {
      {"mode 1", &text, [](Display& d) { d.SetScreenMode(1); }},
      {"text size 40", &text, [](Display& d) { d.SetTextSize(40, 25); }},
      {"text size 43 rows", &text, [](Display& d) { d.SetTextSize(80, 43); }},
      {"text fg 32", &text, [](Display& d) { d.SetTextColour(32); }},
      {"text bg 16", &text, [](Display& d) { d.SetTextColour(7, 16); }},
      {"graphics fg 256", &graphics, [](Display& d) { d.SetTextColour(256); }},
      {"graphics fg -1", &graphics, [](Display& d) { d.SetTextColour(-1); }},
      {"graphics bg", &graphics, [](Display& d) { d.SetTextColour(7, 0); }},
      {"row 0", &text, [](Display& d) { d.MoveCursor(0, {}, {}, {}, {}); }},
      {"row 26", &text, [](Display& d) { d.MoveCursor(26, {}, {}, {}, {}); }},
      {"column 81", &text, [](Display& d) { d.MoveCursor(1, 81, {}, {}, {}); }},
      {"column 41", &graphics, [](Display& d) { d.MoveCursor(1, 41, {}, {}, {}); }},
      {"cursor start 32", &text, [](Display& d) { d.MoveCursor({}, {}, true, 32, 0); }},
      {"window 0", &text, [](Display& d) { d.SetTextWindow(0, 5); }},
      {"window upside down", &text, [](Display& d) { d.SetTextWindow(6, 5); }},
      {"window 26", &text, [](Display& d) { d.SetTextWindow(1, 26); }},
      {"palette index 256", &graphics, [](Display& d) { d.SetPalette(256, 0); }},
      {"palette index -1", &graphics, [](Display& d) { d.SetPalette(-1, 0); }},
      {"palette red 64", &graphics, [](Display& d) { d.SetPalette(1, 64); }},
      {"palette green 64", &graphics, [](Display& d) { d.SetPalette(1, 64 << 8); }},
      {"palette blue 64", &graphics, [](Display& d) { d.SetPalette(1, 64 << 16); }},
      {"palette negative", &graphics, [](Display& d) { d.SetPalette(1, -1); }},
  };
  // The cases share two displays. A refused call must leave the cursor row and foreground as they
  // were, or it would also change the ground for the cases after it.
  for (const auto& c : cases) {
    const int row = c.d->cursor_row(), fg = c.d->text_foreground();
    EXPECT_EQ(ErrorOf([&] { c.call(*c.d); }), kIllegalFunctionCall) << c.what;
    EXPECT_EQ(c.d->cursor_row(), row) << c.what;
    EXPECT_EQ(c.d->text_foreground(), fg) << c.what;
  }
  // A palette colour packs blue times 65536, green times 256 and red, each from 0 to 63. This one
  // is the brightest blue and green without red.
  graphics.SetPalette(1, 63 * 65536 + 63 * 256);
  EXPECT_EQ(graphics.palette()[1].blue, 63);
  EXPECT_EQ(graphics.palette()[1].green, 63);
  EXPECT_EQ(graphics.palette()[1].red, 0);
  graphics.SetTextSize(40, 25);  // the graphics screen's own size
}

struct GraphicsText : ::testing::Test {
  GraphicsText() {
    d.SetScreenMode(13);
    d.SetTextWindow(1, 25);
  }
  Display d;
};

TEST_F(GraphicsText, CharactersAreOpaqueCellsOutsideTheViewport) {
  // Colour 9 under the text makes opaque cells visible: ShowsGlyph wants 0 around the strokes, so
  // a 9 showing through would fail.
  d.FillBox(0, 0, 319, 199, 9);
  d.SetViewport(100, 100, 110, 110, {}, {});
  d.SetTextColour(14);
  Move(d, 2, 3);
  d.PrintText("A\xC4", false);
  EXPECT_TRUE(ShowsGlyph(d, 2, 3, 'A', 14));
  EXPECT_TRUE(ShowsGlyph(d, 2, 4, 0xC4, 14));
  // Pixel (39, 15) is the last one of cell (2, 5), just right of the two characters printed.
  EXPECT_EQ(d.Pixel(39, 15), 9);  // the next cell is untouched
}

TEST_F(GraphicsText, WrapsAtFortyColumns) {
  // Columns 38 to 40 hold three characters, so the four start on row 2 instead, and the line end
  // then moves to row 3.
  Move(d, 1, 38);
  d.PrintText("abcd", true);
  EXPECT_TRUE(ShowsGlyph(d, 2, 1, 'a', 15));
  EXPECT_EQ(d.cursor_row(), 3);
  Move(d, 5, 1);
  // Forty characters fill the row exactly and leave the wrap pending; the line end uses it up, so
  // the cursor is on row 6 and not 7.
  d.PrintText(std::string(40, 'w'), true);
  EXPECT_EQ(d.cursor_row(), 6);
}

TEST_F(GraphicsText, ScrollMovesTheWindowsPixelsUpEightRows) {
  d.SetTextWindow(2, 4);  // pixel rows 8 to 31
  // A diagonal with a different colour on each row: a pixel's x and colour both tell which row it
  // came from.
  for (int y = 0; y < 40; ++y) d.PlotPixel(y, y, static_cast<uint8_t>(y + 1));
  Move(d, 4, 1);
  d.PrintText("", true);
  for (int y = 0; y < 40; ++y) {
    int expected = y + 1;                 // outside the window
    if (y >= 8 && y < 24) expected = 0;   // moved up from below
    if (y >= 24 && y < 32) expected = 0;  // the new bottom row
    EXPECT_EQ(d.Pixel(y, y), expected) << y;
    // Row y now holds what was on row y + 8, with its x unchanged: pixel (18, 18) of colour 19 is
    // found at (18, 10).
    if (y >= 8 && y < 24) {
      EXPECT_EQ(d.Pixel(y + 8, y), y + 9) << y;
    }
  }
  EXPECT_EQ(d.cursor_row(), 4);
}

TEST_F(GraphicsText, LineWipeScrollsThePictureOffTheScreen) {
  d.FillBox(0, 0, 319, 199, 5);
  d.SetTextColour(0);
  Move(d, 24, 1);
  // From row 24 the first line end only moves to row 25. The other 25 scroll by 8 pixel rows each,
  // together the full height of 200.
  for (int i = 0; i < 26; ++i) d.PrintText("", true);
  // ASSERT stops at the first pixel left over instead of reporting thousands.
  for (uint8_t p : d.pixels()) ASSERT_EQ(p, 0);
}

}  // namespace
}  // namespace orv
