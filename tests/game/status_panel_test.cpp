// The status panel: numbers with their leading zeros, the energy and bomb
// bars, the reserve ships, and the viewport set again after every kind.

#include <gtest/gtest.h>

#include "tests/game/game_rig.h"

namespace orv::test {
namespace {

// Inputs for the panel and the exact text each must give. The texts are written out, not formatted
// from the numbers, so the padding is checked on its own: score to five digits, kills to three,
// level unpadded.
struct NumberCase {
  int score, kills, level;
  const char* score_text;
  const char* kills_text;
  const char* level_text;
};

const NumberCase kNumbers[] = {
    {5, 7, 9, "00005", "007", "9"},
    {120, 0, 1, "00120", "000", "1"},
    {0, 45, 3, "00000", "045", "3"},
    {12345, 123, 5, "12345", "123", "5"},
};

TEST(StatusPanelTest, NumbersShowWithLeadingZeros) {
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(c.score_text);
    GameRig r;
    SharedState& s = r.state;
    DrawPlayfield(s);
    s.Score = c.score;
    s.Kills = c.kills;
    s.Level = c.level;
    ShowStatus(s, "Misc");
    Screen screen = r.Snap();
    EXPECT_TRUE(ShowsText(screen, 24, 27, c.score_text, 3));
    EXPECT_TRUE(ShowsText(screen, 24, 10, c.kills_text, 3));
    EXPECT_TRUE(ShowsText(screen, 24, 14, c.level_text, 3));
  }
}

// The colour of each of the 16 bars of a bar field, from its left.
std::vector<int> Bars(const Screen& screen, int first_x) {
  std::vector<int> bars;
  // The bars stand 3 pixels apart, so 48 pixels hold 16: a field starting at 21 is read at columns
  // 21, 24 and so on to 66. Row 182 gives the colour and row 192 must match it, which catches a
  // bar drawn too short.
  for (int x = first_x; x < first_x + 48; x += 3) {
    bars.push_back(At(screen, x, 182));
    EXPECT_EQ(At(screen, x, 192), At(screen, x, 182));
    EXPECT_EQ(At(screen, x + 1, 187), 0);  // the gaps stay clear
  }
  return bars;
}

// Damage empties the field from the right, and an emptied bar turns to colour 8 instead of
// vanishing. With 11 coloured, the five bars of colour 2 have gone and the 4s and 14s remain.
std::vector<int> EnergyBars(int coloured) {
  const int colours[16] = {4, 4, 4, 4, 4, 4, 14, 14, 14, 14, 14, 2, 2, 2, 2, 2};
  std::vector<int> bars;
  for (int i = 0; i < 16; ++i) bars.push_back(i < coloured ? colours[i] : 8);
  return bars;
}

TEST(StatusPanelTest, EnergyBarLosesFiveBarsPerFifteenDamage) {
  // Three points of damage cost one bar: 45 leaves 16 - 15 = 1. Damage of 50 or 1000 would cost
  // more than the 16 there are and must show none.
  const std::pair<int, int> cases[] = {{0, 16}, {15, 11}, {30, 6}, {45, 1}, {50, 0}, {1000, 0}};
  for (auto [damage, coloured] : cases) {
    SCOPED_TRACE(damage);
    GameRig r;
    DrawPlayfield(r.state);
    r.state.Damage = damage;
    ShowStatus(r.state, "Energie");
    EXPECT_EQ(Bars(r.Snap(), 21), EnergyBars(coloured));
  }
}

TEST(StatusPanelTest, BombBarShowsTheBombsLeft) {
  // Each bomb stands for five bars plus one shared bar at the left, so 2 bombs give 11; with no
  // bombs that extra bar goes too.
  const std::pair<int, int> cases[] = {{3, 16}, {2, 11}, {1, 6}, {0, 0}};
  for (auto [bombs, coloured] : cases) {
    SCOPED_TRACE(bombs);
    GameRig r;
    DrawPlayfield(r.state);
    r.state.Bombs = 3;
    ShowStatus(r.state, "Bombs");  // full first, so that fewer must clear bars
    r.state.Bombs = bombs;
    ShowStatus(r.state, "Bombs");
    std::vector<int> want;
    for (int i = 0; i < 16; ++i) want.push_back(i < coloured ? 3 : 8);
    EXPECT_EQ(Bars(r.Snap(), 252), want);
  }
}

TEST(StatusPanelTest, ReserveShipsAreTheLivesButOne) {
  for (int lives : {4, 3, 1, 0}) {
    SCOPED_TRACE(lives);
    GameRig r;
    SharedState& s = r.state;
    DrawPlayfield(s);
    Screen background = r.Snap();
    // The box lies below the playfield, so a playfield viewport still in force would clip the fill
    // and leave nothing to clear.
    r.machine.ResetViewport();
    r.machine.FillBox(126, 175, 192, 194, 5);  // something to clear
    s.Lives = lives;
    ShowStatus(s, "Lives");
    Screen want = background;
    // Three places, so 4 is the highest number of lives this loop can take; with 1 or 0 it draws
    // nothing.
    const int columns[] = {128, 150, 172};
    for (int i = 0; i < lives - 1; ++i) want = WithImage(want, s.PlayerImage, 0, columns[i], 177, true);
    EXPECT_TRUE(SameScreen(r.Snap(), want));
  }
}

TEST(StatusPanelTest, EveryKindSetsThePlayfieldViewportAgain) {
  for (const char* kind : {"Lives", "Energie", "Bombs", "Misc", "All"}) {
    SCOPED_TRACE(kind);
    GameRig r;
    SharedState& s = r.state;
    DrawPlayfield(s);
    s.Lives = 3;
    r.machine.ResetViewport();
    // Overdraws the border in colour 9, so that finding 8 afterwards proves ShowStatus drew it
    // again.
    r.machine.DrawBox(5, 3, 313, 171, 9);
    ShowStatus(s, kind);
    EXPECT_EQ(r.Pixel(5, 3), 8);
    EXPECT_EQ(r.Pixel(313, 171), 8);
    Screen before = r.Snap();
    r.machine.PlotPixel(200, 176, 9);  // outside the playfield: clipped
    r.machine.PlotPixel(0, 0, 9);
    EXPECT_TRUE(SameScreen(r.Snap(), before));
  }
}

TEST(StatusPanelTest, AllDrawsEveryField) {
  GameRig r;
  SharedState& s = r.state;
  DrawPlayfield(s);
  s.Lives = 2;
  s.Damage = 30;
  s.Bombs = 1;
  s.Score = 35;
  s.Kills = 8;
  s.Level = 2;
  ShowStatus(s, "All");
  Screen screen = r.Snap();
  EXPECT_EQ(At(screen, 128, 177), ImagePixel(s.PlayerImage, 0, 0));  // one reserve ship
  EXPECT_EQ(At(screen, 150, 177), 0);
  EXPECT_EQ(Bars(screen, 21), EnergyBars(6));
  // One bomb colours 6 bars, so index 5 is the last coloured one and index 6 the first spent.
  EXPECT_EQ(Bars(screen, 252)[5], 3);
  EXPECT_EQ(Bars(screen, 252)[6], 8);
  EXPECT_TRUE(ShowsText(screen, 24, 27, "00035", 3));
  EXPECT_TRUE(ShowsText(screen, 24, 10, "008", 3));
  EXPECT_TRUE(ShowsText(screen, 24, 14, "2", 3));
}

}  // namespace
}  // namespace orv::test
