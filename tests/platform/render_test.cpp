// The screen rendered as the player sees it: the palette's colours, the text
// cells, the blink. (Its PNG files are read back in CaptureTest.)

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/font.h"
#include "platform/display/render.h"

namespace orv {
namespace {

std::array<int, 3> At(const RgbImage& image, int x, int y) {
  const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
  return {p[0], p[1], p[2]};
}

TEST(RenderTest, GraphicsPixelsInThePalettesColours) {
  Display d;
  d.SetScreenMode(13);
  d.SetPalette(5, 1 * 65536 + 32 * 256 + 63);
  d.PlotPixel(319, 199, 5);
  d.PlotPixel(0, 0, 4);  // default entry 4: red 42
  const RgbImage image = RenderScreen(d);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  EXPECT_EQ(At(image, 319, 199), (std::array<int, 3>{255, 130, 4}));
  EXPECT_EQ(At(image, 0, 0), (std::array<int, 3>{170, 0, 0}));
  EXPECT_EQ(At(image, 1, 0), (std::array<int, 3>{0, 0, 0}));
}

// What each 6-bit component 0 to 63 shows as: c x 255 / 63, rounded, worked
// out by hand (no value falls on a half).
constexpr int kShown[64] = {
    0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  45,  49,  53,  57,  61,
    65,  69,  73,  77,  81,  85,  89,  93,  97,  101, 105, 109, 113, 117, 121, 125,
    130, 134, 138, 142, 146, 150, 154, 158, 162, 166, 170, 174, 178, 182, 186, 190,
    194, 198, 202, 206, 210, 215, 219, 223, 227, 231, 235, 239, 243, 247, 251, 255};

TEST(RenderTest, EveryEntryOfEveryPaletteShowsItsColourScaledTo255) {
  // Screens holding every index, under palettes that cover every value of
  // a component: each pixel shows the components of its own entry.
  auto shown = [](int c) { return kShown[c]; };
  for (int palette = 0; palette < 3; ++palette) {
    SCOPED_TRACE(palette);
    Display d;
    d.SetScreenMode(13);
    for (int i = 0; i < 256; ++i) {
      const int red = (i + 21 * palette) % 64, green = (3 * i + palette) % 64, blue = 63 - i % 64;
      d.SetPalette(i, blue * 65536 + green * 256 + red);
    }
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) d.PlotPixel(x, y, (x * 7 + y * 13 + palette) % 256);
    const RgbImage image = RenderScreen(d);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const PaletteEntry& e = d.palette()[d.Pixel(x, y)];
        ASSERT_EQ(At(image, x, y), (std::array<int, 3>{shown(e.red), shown(e.green), shown(e.blue)}))
            << x << "," << y;
      }
  }
}

TEST(RenderTest, TextCellsOfNineBySixteenWithLineCharactersReachingTheNinthColumn) {
  Display d;
  d.SetTextColour(14, 1);
  d.MoveCursor(3, 5, false, {}, {});
  d.PrintText("\xC4" "A", false);
  const RgbImage image = RenderScreen(d);
  ASSERT_EQ(image.width, 720);
  ASSERT_EQ(image.height, 400);
  const std::array<int, 3> yellow{255, 255, 85}, blue{0, 0, 170};
  int lit = 0;
  for (int y = 0; y < 16; ++y) {
    const int top = 2 * 16 + y, left = 4 * 9;
    const bool on = kFont8x16[0xC4][y] & 0x01;
    EXPECT_EQ(At(image, left + 8, top), on ? yellow : blue) << y;  // the 8th column repeated
    EXPECT_EQ(At(image, left + 9 + 8, top), blue) << y;            // 'A' keeps the 9th blank
    lit += on;
  }
  EXPECT_GT(lit, 0);
  // Blanks at the ends of rows and the empty rows below the last are left out.
  EXPECT_EQ(TextScreenAsUtf8(d), "C:\\ORVANTIS>orvantis\n\n    \u2500A\n");
  d.SetScreenMode(0);
  EXPECT_EQ(TextScreenAsUtf8(d), "");
}

TEST(RenderTest, BlinkingCharactersAndTheCursorFollowThePhase) {
  Display d;
  d.SetTextColour(31, 0);  // blinking white
  d.MoveCursor(1, 1, {}, {}, {});
  d.PrintText("\xDB", false);  // a full block
  d.MoveCursor(5, 1, true, 14, 15);
  const RgbImage on = RenderScreen(d, true), off = RenderScreen(d, false);
  const std::array<int, 3> white{255, 255, 255}, grey{170, 170, 170}, black{0, 0, 0};
  EXPECT_EQ(At(on, 3, 3), white);
  EXPECT_EQ(At(off, 3, 3), black);
  EXPECT_EQ(At(on, 3, 4 * 16 + 14), grey);  // the cursor in the cell's colour 7
  EXPECT_EQ(At(on, 3, 4 * 16 + 13), black);
  EXPECT_EQ(At(off, 3, 4 * 16 + 14), black);
}

// The page's frames: the same pixels as the RGB image, each with an opaque
// alpha, at the image's own size in either mode, the text screen in both
// blink phases, in memory kept from frame to frame.
TEST(RenderTest, TheRgbaImageHoldsTheRgbPixelsWithAnOpaqueAlphaAtTheScreensOwnSize) {
  Display d;
  d.SetTextColour(30, 1);  // blinking yellow on blue
  d.MoveCursor(2, 3, true, 14, 15);
  d.PrintText("Orvantis", false);
  RgbaImage rgba;
  auto check = [&](bool blink_on) {
    const RgbImage rgb = RenderScreen(d, blink_on);
    RenderScreenRgba(d, blink_on, rgba);
    std::vector<uint8_t> expected;
    for (size_t i = 0; i < rgb.rgb.size(); i += 3)
      expected.insert(expected.end(), {rgb.rgb[i], rgb.rgb[i + 1], rgb.rgb[i + 2], 255});
    EXPECT_EQ(rgba.width, rgb.width);
    EXPECT_EQ(rgba.height, rgb.height);
    EXPECT_TRUE(rgba.rgba == expected) << "mode " << d.mode() << ", blink " << blink_on;
  };
  check(true);
  check(false);
  EXPECT_EQ(rgba.width, 720);
  d.SetScreenMode(13);
  for (int i = 0; i < 64000; ++i) d.PlotPixel(i % 320, i / 320, (i * 31) % 256);
  check(true);
  const uint8_t* kept = rgba.rgba.data();
  d.PlotPixel(10, 10, 7);
  check(true);
  EXPECT_EQ(rgba.width, 320);
  EXPECT_EQ(rgba.rgba.data(), kept) << "a new buffer for the next frame";
}

}  // namespace
}  // namespace orv
