// Combat: the box tests of the shots exactly as they stand (the generous
// ones too), enemy fire and collisions, damage and lives, the shared
// explosion with its restart, scoring, and the rebuild of the screen.

#include <gtest/gtest.h>

#include "tests/game/game_rig.h"

namespace orv::test {
namespace {

// From a hit (BlastRadius -1): the start, 21 rings, the end.
void RunExplosion(SharedState& s) {
  // A failed ASSERT leaves only this helper and not the calling test. The first step takes the
  // radius from -1 to 0, 21 more take it to 21, and the last does the scoring and restarts: 23 in
  // all.
  ASSERT_EQ(s.BlastRadius, -1);
  for (int i = 0; i < 23; ++i) ExplosionStep(s);
  EXPECT_EQ(s.BlastRadius, 21);
}

// Shot k in flight at (x, y): 0 the player's, 1 the bullets, 2 the laser.
void ShotInFlight(SharedState& s, int k, int x, int y) {
  s.ShotActive[k] = 1;
  s.ShotX[k] = x;
  s.ShotY[k] = y;
}

// The player's ship is 19 columns by 16 rows, so at row 124 it covers rows 124 to 139.
struct EnemyShotCase {
  const char* name;
  int k, shot_x, row, player_x, player_y;  // row: the shot's row after its step
  bool hit;
};

// With ShotX 100 the bullets fly in columns 104 and 126, and the whole span between them counts. A
// player at 86 ends in column 104 and is hit; one at 105 covers 105 to 123, touches neither bullet
// and is hit as well. The laser has the single column 115, which a player at 97 just reaches.
const EnemyShotCase kEnemyShots[] = {
    {"bullets, player one column left of their span", 1, 100, 125, 85, 124, false},
    {"bullets, player reaching the left bullet", 1, 100, 125, 86, 124, true},
    {"bullets, player between the two bullets", 1, 100, 125, 105, 124, true},
    {"bullets, player at the right bullet", 1, 100, 125, 126, 124, true},
    {"bullets, player one column right of their span", 1, 100, 125, 127, 124, false},
    {"bullets one row above the player", 1, 100, 123, 105, 124, false},
    {"bullets at the player's top row", 1, 100, 124, 105, 124, true},
    {"bullets at the player's bottom row", 1, 100, 139, 105, 124, true},
    {"bullets one row below the player", 1, 100, 140, 105, 124, false},
    {"laser, player one column left", 2, 100, 125, 96, 124, false},
    {"laser at the player's right column", 2, 100, 125, 97, 124, true},
    {"laser at the player's left column", 2, 100, 125, 115, 124, true},
    {"laser, player one column right", 2, 100, 125, 116, 124, false},
};

TEST(CombatTest, EnemyShotsHitByTheirBoxes) {
  for (const EnemyShotCase& c : kEnemyShots) {
    SCOPED_TRACE(c.name);
    GameRig r;
    SharedState& s = r.state;
    StartPlay(r);
    s.ShipX[0] = c.player_x;
    s.ShipY[0] = c.player_y;
    // Enemy shots move down 5 rows in a step, and the hit is tested at the new row.
    ShotInFlight(s, c.k, c.shot_x, c.row - 5);
    MoveShots(s);
    EXPECT_EQ(s.ShotY[c.k], c.row);
    EXPECT_EQ(s.ShotActive[c.k], c.hit ? 0 : 1);
    EXPECT_EQ(s.Damage, c.hit ? (c.k == 1 ? 15 : 50) : 0);
    // Only a shot that missed is still drawn, so the pixel checks are limited to misses.
    if (!c.hit && c.k == 1) {
      EXPECT_EQ(r.Pixel(c.shot_x + 4, c.row), 12);
      EXPECT_EQ(r.Pixel(c.shot_x + 26, c.row), 12);
    }
    if (!c.hit && c.k == 2) {
      EXPECT_EQ(r.Pixel(c.shot_x + 15, c.row + 5), 11);
    }
  }
}

TEST(CombatTest, ThreeBulletsOrOneLaserDestroyThePlayer) {
  for (int k : {1, 2}) {
    SCOPED_TRACE(k);
    GameRig r;
    SharedState& s = r.state;
    StartPlay(r);
    // A bullet does 15 damage and a laser 50. The ship survives 30 and is destroyed at 45, which
    // is why ShipHit is checked before each shot.
    int hits = k == 1 ? 3 : 1;
    for (int n = 1; n <= hits; ++n) {
      EXPECT_EQ(s.ShipHit[0], 0);
      // After its step the shot is in row 125, with the bullets spanning columns 144 to 166 and
      // the laser in 155. Both meet the ship at (150, 124).
      ShotInFlight(s, k, 140, 120);
      MoveShots(s);
      ASSERT_EQ(s.ShotActive[k], 0) << n;
    }
    EXPECT_EQ(s.Damage, k == 1 ? 45 : 50);
    EXPECT_EQ(s.ShipHit[0], 1);
    EXPECT_EQ(s.BlastRadius, -1);
    EXPECT_EQ(s.GameRunning, 0);
    // The life is taken at the hit itself, before any step of the explosion has run.
    EXPECT_EQ(s.Lives, 2);
  }
}

struct PlayerShotCase {
  const char* name;
  int shot_x, enemy_y;
  bool hit;
};

// The shot's top row is 50 after its step; enemy 1 stands at column 100.
const PlayerShotCase kPlayerShots[] = {
    {"enemy's bottom row just above the shot", 115, 35, false},
    {"enemy's bottom row at the shot's top", 115, 36, true},
    {"enemy wholly below the shot", 115, 100, true},
    {"one column left of the enemy", 99, 60, false},
    {"the enemy's left column", 100, 60, true},
    {"the enemy's right column", 130, 60, true},
    {"one column right of the enemy", 131, 60, false},
};

TEST(CombatTest, PlayersShotHitsByTheEnemysColumnsAndBottomRow) {
  for (const PlayerShotCase& c : kPlayerShots) {
    SCOPED_TRACE(c.name);
    GameRig r;
    SharedState& s = r.state;
    StartPlay(r);
    s.ShipX[1] = 100;
    s.ShipY[1] = c.enemy_y;
    // Enemy 2 stands clear of the shot columns 99 to 131, so that only enemy 1 can take the hit.
    s.ShipX[2] = 250;
    ShotInFlight(s, 0, c.shot_x, 55);
    MoveShots(s);
    EXPECT_EQ(s.ShotY[0], 50);
    EXPECT_EQ(s.ShipHit[1], c.hit ? 1 : 0);
    EXPECT_EQ(s.ShotActive[0], c.hit ? 0 : 1);
    EXPECT_EQ(s.BlastRadius, c.hit ? -1 : 21);
    EXPECT_EQ(r.Pixel(c.shot_x, 52) == 12, !c.hit);
  }
}

TEST(CombatTest, FirstStepOfTheShotBlackensTheTopOfTheShipsCentreColumn) {
  GameRig r;
  SharedState& s = r.state;
  StartPlay(r);
  OnFire(s);
  MoveShots(s);
  // The shot starts at row 124 and its first step takes it to 119. The rows it leaves turn black
  // although OnFire drew nothing there, so the ship loses those pixels.
  for (int y = 119; y <= 124; ++y) EXPECT_EQ(r.Pixel(159, y), 12) << y;
  for (int y = 125; y <= 129; ++y) EXPECT_EQ(r.Pixel(159, y), 0) << y;
  EXPECT_NE(r.Pixel(159, 130), 0);
}

TEST(CombatTest, EnemyShotsReachingRow170LeaveTheirPixels) {
  GameRig r;
  SharedState& s = r.state;
  StartPlay(r);
  ShotInFlight(s, 1, 20, 165);
  ShotInFlight(s, 2, 200, 165);
  MoveShots(s);
  EXPECT_EQ(s.ShotActive[1], 0);
  EXPECT_EQ(s.ShotActive[2], 0);
  // This shot keeps the second step busy with a flight of its own, far from the pixels under test.
  ShotInFlight(s, 0, 100, 20);  // a further shots step leaves them
  MoveShots(s);
  EXPECT_EQ(r.Pixel(24, 170), 12);
  EXPECT_EQ(r.Pixel(46, 170), 12);
  EXPECT_EQ(r.Pixel(215, 170), 11);
  EXPECT_EQ(r.Pixel(215, 171), 8);  // the rest of the laser is clipped
}

struct NearCase {
  const char* name;
  int enemy_y, shot_active, enemy_hit;
  bool fires, collides;
};

// The player at (150, 124), enemy 1 above it in the same columns.
const NearCase kNear[] = {
    {"enemy above the player fires", 109, 0, 0, true, false},
    {"first row that overlaps collides", 110, 0, 0, false, true},
    {"last row that overlaps collides", 139, 0, 0, false, true},
    {"enemy below the player does nothing", 140, 0, 0, false, false},
    {"enemy with a shot in flight does not fire", 100, 1, 0, false, false},
    {"exploding enemy does not fire", 100, 0, 1, false, false},
    {"exploding enemy still collides", 120, 0, 1, false, true},
    {"gone enemy does nothing", 1000, 0, 0, false, false},
};

TEST(CombatTest, EnemyInThePlayersColumnsFiresOrCollides) {
  for (const NearCase& c : kNear) {
    SCOPED_TRACE(c.name);
    GameRig r;
    SharedState& s = r.state;
    StartPlay(r);
    s.ShipX[1] = 140;
    s.ShipY[1] = c.enemy_y;
    s.ShotActive[1] = c.shot_active;
    s.ShipHit[1] = c.enemy_hit;
    // The 7 is a marker: it survives unless a new shot is launched, which starts at the row below
    // the enemy, 109 + 15 = 124 in the first case.
    s.ShotY[1] = 7;
    size_t mark = SoundMark(r.machine);
    EnemyNearPlayer(s, 1);
    EXPECT_EQ(SoundsSince(r.machine, mark), c.fires ? SoundOf("EnemyFire") : Sounds{});
    EXPECT_EQ(s.ShotActive[1], c.fires || c.shot_active ? 1 : 0);
    EXPECT_EQ(s.ShotY[1], c.fires ? c.enemy_y + 15 : 7);
    if (c.fires) {
      EXPECT_EQ(s.ShotX[1], 140);
    }
    EXPECT_EQ(s.Damage, c.collides ? 1000 : 0);
    EXPECT_EQ(s.Kills, c.collides ? 1 : 0);
    EXPECT_EQ(s.ShipHit[0], c.collides ? 1 : 0);
    // An enemy that was already exploding stays marked as hit whether or not it collides.
    EXPECT_EQ(s.ShipHit[1], c.collides || c.enemy_hit ? 1 : 0);
    EXPECT_EQ(s.Lives, c.collides ? 2 : 3);
  }
}

TEST(CombatTest, CollisionCountsTwoKillsAndFivePointsAndBeginsANewLife) {
  GameRig r;
  SharedState& s = r.state;
  Screen background = StartPlay(r);
  s.ShipX[1] = 140;
  s.ShipY[1] = 120;
  s.ShipX[2] = 40;
  s.ShipY[2] = 50;
  EnemyNearPlayer(s, 1);
  Screen message{};
  // The message is gone once the explosion's last step has rebuilt the screen, so it is copied
  // while the program waits for the key. The Enter must be in the script beforehand, or that wait
  // would find no key.
  r.host.on_key_wait = [&] { message = r.Snap(); };
  r.host.Press(keys::Enter);
  RunExplosion(s);
  EXPECT_TRUE(ShowsText(message, 12, 9, "You have still 2 lives", 16));
  // One kill is counted at the collision and the other when the explosion ends, while the 5 points
  // are given only once.
  EXPECT_EQ(s.Kills, 2);
  EXPECT_EQ(s.Score, 5);
  EXPECT_EQ(s.Lives, 2);
  EXPECT_EQ(s.Damage, 0);
  EXPECT_EQ(s.ShipHit[0] + s.ShipHit[1] + s.ShipHit[2], 0);
  EXPECT_EQ(s.ShipY[1], 1000);
  EXPECT_EQ(s.ShipY[2], 1000);  // both enemies start anew
  EXPECT_EQ(s.ShipX[0], 150);
  EXPECT_EQ(s.ShipY[0], 124);
  EXPECT_EQ(s.GameRunning, 1);
  EXPECT_EQ(s.GameOver, 0);
  Screen screen = r.Snap();
  EXPECT_TRUE(ShowsText(screen, 24, 27, "00005", 3));
  EXPECT_TRUE(ShowsText(screen, 24, 10, "002", 3));
  EXPECT_EQ(At(screen, 150, 124), At(background, 150, 124) ^ ImagePixel(s.PlayerImage, 0, 0));
}

TEST(CombatTest, ShotDownEnemyScoresOnceAndTheRebuildClearsThePlayfield) {
  GameRig r;
  SharedState& s = r.state;
  Screen background = StartPlay(r);
  s.ShipX[1] = 100;
  s.ShipY[1] = 60;
  // The element numbers follow from the image sizes. The player's image takes 2 + 19 * 16 / 2 =
  // 154 elements, 0 to 153; enemy 1's takes 2 + 233 = 235, so enemy 2's starts at 389.
  r.machine.PutImage(s.Enemy1Image, 154, 100, 60, PutAction::Copy);
  s.ShipX[2] = 200;
  s.ShipY[2] = 30;
  r.machine.PutImage(s.Enemy2Image, 389, 200, 30, PutAction::Copy);
  // The step brings the shot to row 73, within the enemy's rows 60 to 74.
  ShotInFlight(s, 0, 115, 78);
  MoveShots(s);
  RunExplosion(s);
  EXPECT_EQ(s.Kills, 1);
  EXPECT_EQ(s.Score, 5);
  EXPECT_EQ(s.Lives, 3);
  EXPECT_EQ(s.ShipY[1], 1000);
  EXPECT_EQ(s.ShipY[2], 30);  // keeps its place, but is not on the screen until its next step
  Screen want = WithImage(background, s.PlayerImage, 0, 150, 124, true);
  Screen screen = r.Snap();
  // Only the inside of the playfield is compared, because the score and kills below it have
  // changed.
  for (int y = 3; y <= 171; ++y)
    for (int x = 5; x <= 313; ++x) ASSERT_EQ(At(screen, x, y), At(want, x, y)) << x << "," << y;
  EXPECT_TRUE(ShowsText(screen, 24, 27, "00005", 3));
  EXPECT_TRUE(ShowsText(screen, 24, 10, "001", 3));
}

TEST(CombatTest, ExplosionRingsPileUpAndAHitStartsThemOver) {
  GameRig r;
  SharedState& s = r.state;
  StartPlay(r);
  s.ShipX[1] = 100;
  s.ShipY[1] = 60;
  s.ShipHit[1] = 1;
  s.BlastRadius = -1;
  Screen before = r.Snap();
  size_t mark = SoundMark(r.machine);
  ExplosionStep(s);  // the start: its sound, no ring yet
  EXPECT_EQ(SoundsSince(r.machine, mark), SoundOf("Explode"));
  EXPECT_EQ(s.BlastRadius, 0);
  EXPECT_EQ(s.BlastColour, 255);
  EXPECT_TRUE(SameScreen(r.Snap(), before));
  ExplosionStep(s);
  // The enemy's centre is (115, 67), and a second ring is centred one row lower. The colour falls
  // by 8 with each radius: 255 - 8 = 247 here, 215 at radius 5 and 87 at radius 21.
  EXPECT_EQ(r.Pixel(116, 67), 247);
  EXPECT_EQ(r.Pixel(116, 68), 247);
  for (int i = 0; i < 4; ++i) ExplosionStep(s);
  EXPECT_EQ(s.BlastRadius, 5);
  EXPECT_EQ(r.Pixel(120, 67), 215);
  EXPECT_EQ(r.Pixel(116, 67), 247);  // the first ring is still there

  // Writing -1 is how every hit asks for a start; the next step resets the colour and the radius
  // but erases no ring.
  s.BlastRadius = -1;  // another hit
  ExplosionStep(s);
  EXPECT_EQ(s.BlastColour, 255);
  EXPECT_TRUE(EndsWithSound(r.machine, "Explode"));
  ExplosionStep(s);
  EXPECT_EQ(s.BlastRadius, 1);
  EXPECT_EQ(r.Pixel(120, 67), 215);
  for (int i = 0; i < 20; ++i) ExplosionStep(s);
  EXPECT_EQ(s.BlastRadius, 21);
  EXPECT_EQ(r.Pixel(136, 67), 87);
  // Reaching radius 21 does not score yet; that takes one more step.
  EXPECT_EQ(s.Score, 0);
  ExplosionStep(s);  // the end
  EXPECT_EQ(s.Score, 5);
  EXPECT_EQ(s.ShipHit[1], 0);
}

// A bomb whose key event arrives while a step draws its rings restarts the
// explosion at the next step; the rings of this step keep their radius.
TEST(CombatTest, BombDuringTheRingsRestartsTheExplosionAndScoresBoth) {
  GameRig r;
  SharedState& s = r.state;
  StartPlay(r);
  EnableGameKeys(s);
  s.ShipX[1] = 100;
  s.ShipY[1] = 60;
  s.ShipHit[1] = 1;
  s.ShipX[2] = 200;  // waiting to start
  s.BlastRadius = -1;
  bool pressed = false;
  r.host.on_poll = [&](std::vector<HostEvent>& events) {
    // The host is polled many times while the radius is 3, so the flag keeps the script to a
    // single bomb.
    if (s.BlastRadius == 3 && !pressed) {
      pressed = true;
      Tap(events, keys::LeftAlt);
    }
  };
  // These steps leave the radius at 0, 1, 2 and 3. The bomb arrives during the fourth and puts it
  // back to -1.
  for (int i = 0; i < 4; ++i) ExplosionStep(s);
  ASSERT_TRUE(pressed);
  EXPECT_EQ(s.BlastRadius, -1);
  EXPECT_EQ(s.Bombs, 2);
  EXPECT_EQ(r.Pixel(118, 68), 231);  // the second ring of radius 3
  RunExplosion(s);
  EXPECT_EQ(s.Score, 10);
  EXPECT_EQ(s.Kills, 2);
  EXPECT_EQ(s.ShipY[2], 1000);
}

TEST(CombatTest, HitsDuringThePlayersExplosionTakeMoreLives) {
  GameRig r;
  SharedState& s = r.state;
  StartPlay(r);
  s.Lives = 2;
  ShotInFlight(s, 2, 140, 120);  // the laser that destroys the player
  MoveShots(s);
  ASSERT_EQ(s.Lives, 1);
  ASSERT_EQ(s.ShipHit[0], 1);
  for (int i = 0; i < 5; ++i) ExplosionStep(s);
  // Damage still stands at 50 from the laser, as it is cleared only with a new life. Another 15
  // makes 65, which is fatal again, so a second life goes and the explosion starts over.
  ShotInFlight(s, 1, 140, 120);  // a bullet reaches the exploding ship
  MoveShots(s);
  EXPECT_EQ(s.Damage, 65);
  EXPECT_EQ(s.Lives, 0);
  EXPECT_EQ(s.BlastRadius, -1);
  Screen message{};
  r.host.on_key_wait = [&] { message = r.Snap(); };
  r.host.Press(keys::Enter);
  RunExplosion(s);
  EXPECT_TRUE(ShowsText(message, 11, 8, "Oh no, you lost the game!", 16));
  EXPECT_TRUE(EndsWithSound(r.machine, "Lost"));
  EXPECT_EQ(s.GameOver, 1);
  // With no life left the ship is not restored, unlike after a collision with lives remaining.
  EXPECT_EQ(s.ShipHit[0], 1);
}

TEST(CombatTest, BombWhileAnEnemyWaitsToStartScoresBoth) {
  GameRig r;
  SharedState& s = r.state;
  StartPlay(r);
  s.ShipX[1] = 40;
  s.ShipY[1] = 30;
  OnBomb(s);  // enemy 2 is gone
  RunExplosion(s);
  // Both enemies are marked as hit, so the one that was not on the screen also brings 5 points and
  // a kill.
  EXPECT_EQ(s.Score, 10);
  EXPECT_EQ(s.Kills, 2);
  EXPECT_EQ(s.ShipY[1], 1000);
  EXPECT_EQ(s.ShipY[2], 1000);
  EXPECT_EQ(s.Bombs, 2);
}

}  // namespace
}  // namespace orv::test
