// The rows of the screen that changed, which the page puts on its canvas:
// none for a screen like the last, the band between the first and the
// last row that changed, and every row for a first frame, a new palette
// or the text screen.

#include "platform/web/screen_changes.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/display/display.h"

namespace orv {
namespace {

TEST(ScreenChangesTest, OnlyTheBandOfRowsThatChangedIsPutAgain) {
  Display d;
  d.SetScreenMode(13);
  ScreenChanges changes;
  struct Step {
    const char* what;
    std::function<void()> act;
    int first;
    int count;
  };
  const Step steps[] = {
      {"the first frame", [] {}, 0, RowSpan::kAllRows},
      {"the same screen again", [] {}, 0, 0},
      {"one pixel", [&] { d.PlotPixel(7, 50, 3); }, 50, 1},
      {"two rows apart", [&] { d.PlotPixel(0, 10, 3); d.PlotPixel(319, 120, 9); }, 10, 111},
      {"the bottom row", [&] { d.PlotPixel(100, 199, 1); }, 199, 1},
      {"a pixel put back as it was", [&] { d.PlotPixel(100, 199, 0); d.PlotPixel(100, 199, 1); }, 0, 0},
      {"a colour of the palette", [&] { d.SetPalette(3, 63); }, 0, RowSpan::kAllRows},
      {"after it, one pixel again", [&] { d.PlotPixel(5, 5, 4); }, 5, 1},
      {"the text screen", [&] { d.SetScreenMode(0); }, 0, RowSpan::kAllRows},
      {"the text screen again", [] {}, 0, RowSpan::kAllRows},
      {"graphics once more", [&] { d.SetScreenMode(13); }, 0, RowSpan::kAllRows},
      {"forgotten", [&] { changes.Forget(); }, 0, RowSpan::kAllRows},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    const RowSpan span = changes.Take(d);
    EXPECT_EQ(span.first, step.first);
    EXPECT_EQ(span.count, step.count);
  }
}

}  // namespace
}  // namespace orv
