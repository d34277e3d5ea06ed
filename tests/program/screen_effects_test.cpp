// The wipes and the palette routine.

#include "tests/program/fixture.h"

namespace orv {
namespace {

using namespace orv::testing;

void FillScreen(Machine& m, int colour) { m.FillBox(0, 0, 319, 199, colour); }

// The circles of radius 1 to 200 about (160, 100) and (160, 101).
Display ReferenceCircles(int background, int colour) {
  Display d;
  d.SetScreenMode(13);
  d.FillBox(0, 0, 319, 199, background);
  for (int r = 1; r <= 200; ++r) {
    d.DrawCircle(160, 100, r, colour);
    d.DrawCircle(160, 101, r, colour);
  }
  return d;
}

struct CircleCase {
  const char* kind;
  bool from_centre;  // the colour spreads from the centre outwards
};

class CircleWipeTest : public ::testing::TestWithParam<CircleCase> {};

TEST_P(CircleWipeTest, Draws400CirclesInTheirOrder) {
  SnapshotRig rig;
  GraphicsScreen(rig.machine);
  FillScreen(rig.machine, 4);
  rig.host.frames.clear();
  uint64_t before = rig.machine.boundaries();
  ScreenEffect(rig.state, GetParam().kind, 9);
  EXPECT_EQ(rig.machine.boundaries() - before, 400u);  // one step a circle

  EXPECT_EQ(rig.machine.display().pixels(), ReferenceCircles(4, 9).pixels());

  // Half way through (the circles of radius 200 to 141 cost as much as
  // those of 140 to 1), only the centre or only the rim has the colour.
  ASSERT_GE(rig.host.frames.size(), 3u);
  const auto& early = rig.host.frames[rig.host.frames.size() / 2];
  auto at = [&](int x, int y) { return early[y * Display::kWidth + x]; };
  bool centre_done = at(160, 100) == 9;
  bool rim_done = at(0, 100) == 9;  // on the circle of radius 160
  EXPECT_EQ(centre_done, GetParam().from_centre);
  EXPECT_EQ(rim_done, !GetParam().from_centre);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CircleWipeTest,
                         ::testing::Values(CircleCase{"Circle1", true},
                                           CircleCase{"Circle2", false}),
                         [](const auto& info) { return std::string(info.param.kind); });

TEST(LineWipeTest, ScrollsTheGraphicsScreenAwayAndKeepsTheColour) {
  Rig rig;
  GraphicsScreen(rig.machine);
  for (int y = 0; y < 200; ++y) rig.machine.DrawLine(0, y, 319, y, 1 + y);
  ScreenEffect(rig.state, "Line", 0);
  for (uint8_t p : rig.machine.display().pixels()) ASSERT_EQ(p, 0);
  EXPECT_EQ(rig.machine.display().text_foreground(), 0);
}

TEST(LineWipeTest, ScrollsTheStartUpTextScreenAway) {
  Rig rig;  // the text screen the program was started from
  for (int row = 1; row <= 24; ++row) {
    rig.machine.MoveCursor(row, 1);
    rig.machine.PrintText("start-up line " + std::to_string(row), false);
  }
  ScreenEffect(rig.state, "Line", 0);
  const Display& d = rig.machine.display();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(TextAt(d, row, 1, 80), std::string(80, ' '));
  EXPECT_EQ(d.text_foreground(), 0);
}

TEST(ScreenEffectTest, UnknownKindEndsOnTheErrorScreen) {
  for (const char* kind : {"line", "circle1", "Circle3", ""}) {
    Rig rig;
    GraphicsScreen(rig.machine);
    EXPECT_THROW(ScreenEffect(rig.state, kind, 0), ProgramEnd) << kind;
    EXPECT_EQ(TextAt(rig.machine.display(), 2, 1, 31), " KORB Error: Too extreme value!")
        << kind;
  }
}

TEST(SetPaletteColourTest, PacksTheComponents) {
  struct Case {
    int index;
    double red, green, blue;
    PaletteEntry expected;
  };
  const Case cases[] = {
      {16, 0, 63, 63, {0, 63, 63}},
      {56, 7, 0, 0, {7, 0, 0}},
      {255, 62.9, 0.5, 1, {62, 0, 1}},  // each component rounded down first
  };
  for (const Case& c : cases) {
    Rig rig;
    GraphicsScreen(rig.machine);
    SetPaletteColour(rig.state, c.index, c.red, c.green, c.blue);
    const PaletteEntry& p = rig.machine.display().palette()[c.index];
    EXPECT_EQ(p.red, c.expected.red) << c.index;
    EXPECT_EQ(p.green, c.expected.green) << c.index;
    EXPECT_EQ(p.blue, c.expected.blue) << c.index;
  }
}

TEST(SetPaletteColourTest, ComponentAbove63IsError5) {
  Rig rig;
  GraphicsScreen(rig.machine);
  EXPECT_EQ(ErrorOf([&] { SetPaletteColour(rig.state, 16, 64, 0, 0); }), 5);
}

}  // namespace
}  // namespace orv
