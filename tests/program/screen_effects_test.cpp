// The wipes and the palette routine.

#include "tests/program/fixture.h"

namespace orv {
namespace {

using namespace orv::testing;

void FillScreen(Machine& m, int colour) { m.FillBox(0, 0, 319, 199, colour); }

// A wipe in colour 9 over a screen of colour 4: pixels and the circle that
// colours each first, counted from 1 in the order drawn. Worked out from
// the circles: "Circle1" draws radius r about (160, 100) as circle 2r - 1
// and about (160, 101) as circle 2r; "Circle2" the same pairs from radius
// 200 down, so radius r about (160, 100) is circle 2 (200 - r) + 1. A
// vertical offset v is drawn as (213 v + 128) / 256.
struct FirstColoured {
  int x, y;
  int circle1, circle2;
};

const FirstColoured kFirstColoured[] = {
    {160, 100, 2, 400},  // the centre: the top of radius 1 about (160, 101)
    {160, 101, 1, 399},  // the bottom of radius 1 about (160, 100)
    {161, 100, 1, 399},
    {110, 100, 99, 301},  // radius 50 about (160, 100)
    {210, 101, 99, 301},  // its right end, one row down (offset 1 is drawn as 1)
    {109, 100, 101, 299},  // radius 51
    {160, 58, 99, 298},   // the top of radius 50 about (160, 100), offset 42; and
                          // of radius 52 about (160, 101), offset 43
    {60, 100, 199, 201},  // radius 100
    {0, 100, 319, 81},    // radius 160
    {160, 0, 239, 160},   // the top of radius 120 about (160, 100), offset 100; and
                          // of radius 121 about (160, 101), offset 101
    {319, 199, 396, 3},   // radius 198 about (160, 101); radius 199 about (160, 100)
    {0, 0, 399, 1},       // radius 200 about (160, 100)
};

// The snapshot host that also looks at the screen at every step boundary,
// that is before each circle is drawn.
struct WatchingHost : SnapshotHost {
  std::function<void()> on_poll;
  void Poll(std::vector<HostEvent>& events) override {
    SnapshotHost::Poll(events);
    if (on_poll) on_poll();
  }
};

struct CircleCase {
  const char* kind;
  bool from_centre;  // the colour spreads from the centre outwards
};

class CircleWipeTest : public ::testing::TestWithParam<CircleCase> {};

TEST_P(CircleWipeTest, Draws400CirclesInTheirOrder) {
  WatchingHost host;
  Machine machine(host);
  SharedState state(machine);
  GraphicsScreen(machine);
  FillScreen(machine, 4);
  host.frames.clear();
  const uint64_t before = machine.boundaries();
  const size_t probes = std::size(kFirstColoured);
  std::vector<int> first(probes, 0);
  auto look = [&](int drawn) {
    for (size_t i = 0; i < probes; ++i)
      if (first[i] == 0 && machine.display().Pixel(kFirstColoured[i].x, kFirstColoured[i].y) == 9)
        first[i] = drawn;
  };
  // At the boundary of circle n, n - 1 circles are on the screen.
  host.on_poll = [&] { look(static_cast<int>(machine.boundaries() - before) - 1); };
  ScreenEffect(state, GetParam().kind, 9);
  host.on_poll = nullptr;
  EXPECT_EQ(machine.boundaries() - before, 400u);  // one step a circle
  look(400);
  for (size_t i = 0; i < probes; ++i) {
    const FirstColoured& p = kFirstColoured[i];
    EXPECT_EQ(first[i], GetParam().from_centre ? p.circle1 : p.circle2) << p.x << "," << p.y;
  }

  // The circles leave no gap: the whole screen has the colour.
  for (uint8_t pixel : machine.display().pixels()) ASSERT_EQ(pixel, 9);

  // Half way through (the circles of radius 200 to 141 cost as much as
  // those of 140 to 1), only the centre or only the rim has the colour.
  ASSERT_GE(host.frames.size(), 3u);
  const auto& early = host.frames[host.frames.size() / 2];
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
