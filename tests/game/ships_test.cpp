// Drawing the ships and the enemies' starts: the player's exclusive-or
// image, the column rules of a start, the descent over the saved strips
// and the repaint when an enemy leaves at row 156.

#include <gtest/gtest.h>

#include "tests/game/game_rig.h"

namespace orv::test {
namespace {

TEST(ShipsTest, PlayerIsExclusiveOredAndAGoneShipStartsAtItsPlace) {
  GameRig r;
  SharedState& s = r.state;
  DrawPlayfield(s);
  Screen background = r.Snap();
  s.ShipY[0] = 1000;
  DrawShip(s, 0);
  EXPECT_EQ(s.ShipX[0], 150);
  EXPECT_EQ(s.ShipY[0], 124);
  EXPECT_TRUE(SameScreen(r.Snap(), WithImage(background, s.PlayerImage, 0, 150, 124, true)));
  DrawShip(s, 0);
  EXPECT_TRUE(SameScreen(r.Snap(), background));
}

// Starts enemy 1 at successive clock ticks, the other enemy at column 100
// and the player at 150, and checks every column chosen.
TEST(ShipsTest, StartKeepsClearOfTheOtherEnemyAndThePlayer) {
  GameRig r;
  SharedState& s = r.state;
  StartPlay(r);
  s.ShipX[2] = 100;
  Screen before = r.Snap();
  bool left_of_both = false, right_of_both = false;
  for (int n = 1; n <= 300; ++n) {
    NextTick(r.machine);
    s.ShipY[1] = 1000;
    DrawShip(s, 1);
    int x = s.ShipX[1];
    ASSERT_EQ(s.EnemiesThisLevel, n);
    ASSERT_EQ(s.ShipY[1], 5);
    ASSERT_GE(x, 7);
    ASSERT_LE(x, 281);
    ASSERT_TRUE(x < 70 || x > 130) << x;
    ASSERT_TRUE(x < 120 || x > 165) << x;
    left_of_both |= x < 70;
    right_of_both |= x > 165;
  }
  EXPECT_TRUE(left_of_both);
  EXPECT_TRUE(right_of_both);
  EXPECT_TRUE(SameScreen(r.Snap(), before));  // a start draws nothing
}

TEST(ShipsTest, TwoStartsInOneClockTickGetColumnsApart) {
  GameRig r;
  SharedState& s = r.state;
  StartPlay(r);
  NextTick(r.machine);
  float tick = r.machine.Timer();
  DrawShip(s, 1);
  DrawShip(s, 2);
  ASSERT_EQ(r.machine.Timer(), tick);  // seeded alike
  EXPECT_TRUE(s.ShipX[2] < s.ShipX[1] - 30 || s.ShipX[2] > s.ShipX[1] + 30);
  EXPECT_EQ(s.EnemiesThisLevel, 2);
}

TEST(ShipsTest, EnemyDescendsOverItsStripsAndIsRepaintedAwayAtRow156) {
  GameRig r;
  SharedState& s = r.state;
  DrawPlayfield(s);
  Screen background = r.Snap();
  s.ShipX[0] = 150;
  s.ShipY[1] = 1000;
  DrawShip(s, 1);
  const int x = s.ShipX[1];
  // The strips hold the rows of the enemy's column as they were.
  for (int row : {4, 77, 170})
    for (int i = 0; i < 31; ++i) ASSERT_EQ(ImagePixel(s.Enemy1Strips, 18 * row, i), At(background, x + i, row));

  for (int y = 6; y <= 155; ++y) {
    s.ShipY[1] = y;
    DrawShip(s, 1);
    if (y == 6 || y == 100 || y == 155) {
      ASSERT_TRUE(SameScreen(r.Snap(), WithImage(background, s.Enemy1Image, 154, x, y, false))) << y;
    }
  }
  s.ShipY[1] = 156;
  DrawShip(s, 1);
  // Rows 156 to 170 are background again; row 155 keeps the enemy's top row.
  Screen want = background;
  for (int i = 0; i < 31; ++i) want[155 * Display::kWidth + x + i] = ImagePixel(s.Enemy1Image, 154, i);
  EXPECT_TRUE(SameScreen(r.Snap(), want));
}

}  // namespace
}  // namespace orv::test
