// The display's drawing: circles, lines, boxes and the viewport, clipped as the
// screen's were, and what the wipes cost.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "platform/core/errors.h"
#include "platform/display/display.h"
#include "tests/support/error_of.h"

namespace orv {
namespace {

using Points = std::set<std::pair<int, int>>;

// The pixels that differ from colour 0.
Points Lit(const Display& d) {
  Points p;
  for (int y = 0; y < Display::kHeight; ++y)
    for (int x = 0; x < Display::kWidth; ++x)
      if (d.Pixel(x, y)) p.insert({x, y});
  return p;
}

Points Shifted(const Points& offsets, int cx, int cy) {
  Points p;
  for (auto [x, y] : offsets) p.insert({cx + x, cy + y});
  return p;
}

struct Graphics : ::testing::Test {
  Graphics() { d.SetScreenMode(13); }
  Display d;
};

TEST_F(Graphics, SmallCirclesPixelByPixel) {
  const struct {
    double radius;
    Points offsets;
  } cases[] = {
      {0, {{0, 0}}},
      {-0.4, {{0, 0}}},  // rounds to 0
      {1, {{0, -1}, {0, 1}, {-1, 0}, {1, 0}}},
      {2, {{0, -2}, {0, 2}, {-2, 0}, {2, 0}, {-1, -2}, {1, -2}, {-1, 2}, {1, 2},
           {-2, -1}, {2, -1}, {-2, 1}, {2, 1}}},
      {2.5, {{0, -2}, {0, 2}, {-2, 0}, {2, 0}, {-1, -2}, {1, -2}, {-1, 2}, {1, 2},
             {-2, -1}, {2, -1}, {-2, 1}, {2, 1}}},  // halves round to even
  };
  for (const auto& c : cases) {
    d.ClearScreen(ClearPart::Whole);
    d.DrawCircle(100, 50, c.radius, 4);
    EXPECT_EQ(Lit(d), Shifted(c.offsets, 100, 50)) << c.radius;
  }
}

TEST_F(Graphics, LargeCircleIsAnEllipseOfTheScreensAspect) {
  d.DrawCircle(160, 100, 80, 7);
  const Points lit = Lit(d);
  const double vertical = 80 * 213.0 / 256;
  int top = 1000, bottom = -1000, left = 1000, right = -1000;
  for (auto [x, y] : lit) {
    double fx = (x - 160) / 80.0, fy = (y - 100) / vertical;
    EXPECT_NEAR(fx * fx + fy * fy, 1.0, 0.05) << x << "," << y;
    EXPECT_TRUE(lit.count({320 - x, y}) && lit.count({x, 200 - y})) << "mirrored";
    top = std::min(top, y), bottom = std::max(bottom, y);
    left = std::min(left, x), right = std::max(right, x);
  }
  EXPECT_EQ(top, 33);  // the vertical radius 80 is drawn as 67
  EXPECT_EQ(bottom, 167);
  EXPECT_EQ(left, 80);
  EXPECT_EQ(right, 240);
}

TEST_F(Graphics, CirclesAreClippedToTheViewportAndScreen) {
  Display whole;
  whole.SetScreenMode(13);
  whole.DrawCircle(60, 60, 50, 3);
  d.SetViewport(40, 30, 100, 80, {}, {});
  d.DrawCircle(60, 60, 50, 3);
  Points expected;
  for (auto [x, y] : Lit(whole))
    if (x >= 40 && x <= 100 && y >= 30 && y <= 80) expected.insert({x, y});
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(Lit(d), expected);

  d.ResetViewport();
  d.DrawCircle(0, 0, 300, 5);  // far beyond the screen: nothing out of bounds
  d.DrawCircle(160, 100, 200, 5);
  EXPECT_EQ(ErrorOf([&] { d.DrawCircle(10, 10, -1, 5); }), kIllegalFunctionCall);
}

TEST_F(Graphics, LinesAndBoxesInAnyCornerOrderAreClipped) {
  d.SetViewport(10, 10, 20, 20, {}, {});
  d.DrawLine(25, 15, 5, 15, 1);  // right to left, beyond both edges
  Points row;
  for (int x = 10; x <= 20; ++x) row.insert({x, 15});
  EXPECT_EQ(Lit(d), row);

  d.ClearScreen(ClearPart::Whole);
  d.DrawLine(12, 12, 15, 14, 1);  // Bresenham, both ends included
  EXPECT_EQ(Lit(d), (Points{{12, 12}, {13, 13}, {14, 13}, {15, 14}}));

  d.ClearScreen(ClearPart::Whole);
  d.DrawBox(18, 22, 8, 12, 2);  // corners swapped; bottom and left edges clipped away
  Points box;
  for (int x = 10; x <= 18; ++x) box.insert({x, 12});
  for (int y = 12; y <= 20; ++y) box.insert({18, y});
  EXPECT_EQ(Lit(d), box);

  d.ClearScreen(ClearPart::Whole);
  d.FillBox(0, 0, 12, 11, 3);
  EXPECT_EQ(Lit(d), (Points{{10, 10}, {11, 10}, {12, 10}, {10, 11}, {11, 11}, {12, 11}}));

  d.PlotPixel(9, 9, 4);
  d.PlotPixel(20, 20, 4);
  EXPECT_EQ(d.Pixel(9, 9), 0);
  EXPECT_EQ(d.Pixel(20, 20), 4);
}

TEST_F(Graphics, ViewportBorderLiesOutsideAndFillInside) {
  d.SetViewport(5, 6, 7, 8, 9, 4);
  EXPECT_EQ(d.Pixel(4, 5), 4);
  EXPECT_EQ(d.Pixel(8, 9), 4);
  EXPECT_EQ(d.Pixel(5, 6), 9);
  EXPECT_EQ(d.Pixel(7, 8), 9);
  EXPECT_EQ(Lit(d).size(), 5u * 5u);
  d.ClearScreen(ClearPart::Viewport);
  EXPECT_EQ(Lit(d).size(), 5u * 5u - 9u);
  // A border of the whole screen falls off it.
  d.SetViewport(0, 0, 319, 199, {}, 4);
  EXPECT_EQ(ErrorOf([&] { d.SetViewport(0, 0, 320, 10, {}, {}); }), kIllegalFunctionCall);
}

TEST(DisplayTest, DrawingNeedsTheGraphicsScreen) {
  Display d;  // the text screen of the start-up
  EXPECT_EQ(ErrorOf([&] { d.PlotPixel(1, 1, 1); }), kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([&] { d.DrawLine(1, 1, 2, 2, 1); }), kIllegalFunctionCall);
}

// The wipes of the program take about as long as they did on a period PC.
TEST_F(Graphics, CostsOfTheWipes) {
  Nanos circles = 0, rings = 0, lines = 0;
  for (int r = 1; r <= 200; ++r)
    circles += d.DrawCircle(160, 100, r, 0) + d.DrawCircle(160, 101, r, 0);
  for (int r = 200; r >= 130; --r)
    rings += d.DrawCircle(160, 100, r, 0) + d.DrawCircle(160, 101, r, 0);
  d.SetTextWindow(1, 25);
  d.MoveCursor(24, 1, {}, {}, {});
  for (int i = 0; i < 26; ++i) lines += d.PrintText("", true);
  EXPECT_NEAR(circles / 1e9, 0.7, 0.1);
  EXPECT_NEAR(rings / 1e9, 0.4, 0.1);
  EXPECT_NEAR(lines / 1e9, 0.4, 0.1);
}

}  // namespace
}  // namespace orv
