// The player's key handlers: their conditions, the moves at the edges of
// the playfield, the shot, the bomb with its flash, the pause, Esc, and the
// keys delivered through their slots with the fast auto-repeat.

#include <gtest/gtest.h>

#include "tests/game/game_rig.h"

namespace orv::test {
namespace {

struct MoveCase {
  const char* name;
  void (*handler)(SharedState&);
  int x, y, want_x, want_y;
};

const MoveCase kMoves[] = {
    {"up at row 4 stays", OnUp, 150, 4, 150, 4},
    {"up from row 9 reaches row 4", OnUp, 150, 9, 150, 4},
    {"down at row 154 stays", OnDown, 150, 154, 150, 154},
    {"down from row 149 reaches row 154", OnDown, 150, 149, 150, 154},
    {"left at column 6 stays", OnLeft, 6, 124, 6, 124},
    {"left from column 15 reaches column 6", OnLeft, 15, 124, 6, 124},
    {"right at column 294 stays", OnRight, 294, 124, 294, 124},
    {"right from column 285 reaches column 294", OnRight, 285, 124, 294, 124},
    {"up in the open", OnUp, 150, 124, 150, 119},
    {"left in the open", OnLeft, 150, 124, 141, 124},
};

TEST(ControlsTest, MovesStopAtTheEdgesOfThePlayfieldAndLeaveNoTrail) {
  for (const MoveCase& c : kMoves) {
    SCOPED_TRACE(c.name);
    GameRig r;
    SharedState& s = r.state;
    Screen background = StartPlay(r);
    DrawShip(s, 0);  // off at the start place
    s.ShipX[0] = c.x;
    s.ShipY[0] = c.y;
    DrawShip(s, 0);
    c.handler(s);
    EXPECT_EQ(s.ShipX[0], c.want_x);
    EXPECT_EQ(s.ShipY[0], c.want_y);
    EXPECT_TRUE(SameScreen(r.Snap(), WithImage(background, s.PlayerImage, 0, c.want_x, c.want_y, true)));
  }
}

TEST(ControlsTest, NothingButEscActsWhileTheGameIsNotRunning) {
  void (*const gated[])(SharedState&) = {OnUp, OnDown, OnLeft, OnRight, OnFire, OnBomb, OnPause};
  GameRig r;
  SharedState& s = r.state;
  StartPlay(r);
  s.GameRunning = 0;  // as from the player's fatal hit to the end of the explosion
  Screen before = r.Snap();
  for (auto handler : gated) handler(s);  // a pause would wait for a key the script lacks
  EXPECT_TRUE(SameScreen(r.Snap(), before));
  EXPECT_EQ(s.ShipX[0], 150);
  EXPECT_EQ(s.ShipY[0], 124);
  EXPECT_EQ(s.ShotActive[0], 0);
  EXPECT_EQ(s.Bombs, 3);
  EXPECT_EQ(s.ShipHit[1] + s.ShipHit[2], 0);
  EXPECT_EQ(s.GameOver, 0);
  OnEscape(s);
  EXPECT_EQ(s.GameOver, 1);
}

TEST(ControlsTest, FireLaunchesOneShotFromTheShipsCentreAndDrawsNothing) {
  GameRig r;
  SharedState& s = r.state;
  StartPlay(r);
  Screen before = r.Snap();
  size_t mark = SoundMark(r.machine);
  OnFire(s);
  EXPECT_EQ(SoundsSince(r.machine, mark), SoundOf("PlayerFire"));
  EXPECT_EQ(s.ShotActive[0], 1);
  EXPECT_EQ(s.ShotX[0], 159);
  EXPECT_EQ(s.ShotY[0], 124);
  EXPECT_TRUE(SameScreen(r.Snap(), before));

  // While it flies, another press does nothing.
  s.ShotX[0] = 40;
  s.ShotY[0] = 60;
  mark = SoundMark(r.machine);
  OnFire(s);
  EXPECT_EQ(s.ShotX[0], 40);
  EXPECT_EQ(s.ShotY[0], 60);
  EXPECT_EQ(SoundMark(r.machine), mark);  // and no sound
}

struct BombCase {
  const char* name;
  int bombs, hit1, hit2;
  bool drops;
  const char* sound;  // none: silent
};

const BombCase kBombs[] = {
    {"three bombs, both enemies intact", 3, 0, 0, true, nullptr},
    {"the last bomb, one enemy already hit", 1, 1, 0, true, nullptr},
    {"no bomb left", 0, 0, 0, false, "WrongButton"},
    {"both enemies already hit", 3, 1, 1, false, nullptr},
};

TEST(ControlsTest, BombHitsBothEnemiesWithAFlashOrChangesNothing) {
  for (const BombCase& c : kBombs) {
    SCOPED_TRACE(c.name);
    GameRig r;
    SharedState& s = r.state;
    StartPlay(r);
    s.Bombs = c.bombs;
    s.ShipHit[1] = c.hit1;
    s.ShipHit[2] = c.hit2;
    int brightest = 0;
    r.host.on_poll = [&](std::vector<HostEvent>&) {
      brightest = std::max<int>(brightest, r.machine.display().palette()[0].red);
    };
    Screen before = r.Snap();
    size_t mark = SoundMark(r.machine);
    OnBomb(s);
    r.host.on_poll = nullptr;
    EXPECT_EQ(SoundsSince(r.machine, mark), c.sound ? SoundOf(c.sound) : Sounds{});
    const PaletteEntry& black = r.machine.display().palette()[0];
    EXPECT_EQ(black.red + black.green + black.blue, 0);
    if (c.drops) {
      EXPECT_EQ(s.Bombs, c.bombs - 1);
      EXPECT_EQ(s.ShipHit[1], 1);
      EXPECT_EQ(s.ShipHit[2], 1);
      EXPECT_EQ(s.BlastRadius, -1);
      EXPECT_EQ(brightest, 60);
    } else {
      EXPECT_EQ(s.Bombs, c.bombs);
      EXPECT_EQ(s.ShipHit[1], c.hit1);
      EXPECT_EQ(s.ShipHit[2], c.hit2);
      EXPECT_EQ(s.BlastRadius, 21);
      EXPECT_EQ(brightest, 0);
      EXPECT_TRUE(SameScreen(r.Snap(), before));
    }
  }
}

TEST(ControlsTest, PauseWaitsWithTheShipOffAndSpaceDoesNotPauseAgain) {
  GameRig r;
  SharedState& s = r.state;
  Screen background = StartPlay(r);
  Screen before = r.Snap();
  Screen during{};
  r.host.on_key_wait = [&] { during = r.Snap(); };
  r.host.Press(keys::Space);
  EnableGameKeys(s);
  OnPause(s);
  r.host.on_key_wait = nullptr;
  EXPECT_TRUE(ShowsText(during, 12, 10, "Pause - Press any key", 16));
  EXPECT_EQ(At(during, 150, 124), At(background, 150, 124));  // the ship is off
  EXPECT_TRUE(SameScreen(r.Snap(), before));
  // The Space that closed the message went to the keyboard, not to the slot:
  // a second pause would wait for a key the script does not have.
  EXPECT_NO_THROW(for (int i = 0; i < 100; ++i) r.machine.Timer());
  EXPECT_TRUE(r.host.ScriptDone());
}

TEST(ControlsTest, KeysReachTheirHandlersThroughTheSlotsAndRepeatFast) {
  GameRig r;
  SharedState& s = r.state;
  Screen background = StartPlay(r);
  EnableGameKeys(s);
  Nanos start = r.machine.clock();
  r.host.PressAt(start + Seconds(0.01), keys::Right, Seconds(0.5));
  r.host.PressAt(start + Seconds(0.7), keys::LeftCtrl);
  r.host.PressAt(start + Seconds(0.8), keys::Up);
  while (r.machine.clock() < start + Seconds(1.0)) r.machine.Timer();
  // One press and, after a quarter second, about 30 repeats a second.
  int steps = (s.ShipX[0] - 150) / 9;
  EXPECT_EQ((s.ShipX[0] - 150) % 9, 0);
  EXPECT_GE(steps, 6);
  EXPECT_LE(steps, 12);
  EXPECT_EQ(s.ShipY[0], 119);
  EXPECT_EQ(s.ShotActive[0], 1);
  EXPECT_TRUE(SameScreen(r.Snap(), WithImage(background, s.PlayerImage, 0, s.ShipX[0], 119, true)));
}

// A key acts only when pressed with no Ctrl, Alt or Shift held: while Ctrl
// is held the arrows do not steer and Ctrl's own repeats do not fire again;
// and any press takes over the key repeat from a held arrow.
TEST(ControlsTest, HeldCtrlNeitherSteersNorFiresAgainAndAnyPressStopsAHeldArrow) {
  GameRig r;
  SharedState& s = r.state;
  StartPlay(r);
  EnableGameKeys(s);
  int fired = 0;
  r.machine.SetKeyHandler(19, [&] {
    ++fired;
    OnFire(s);
  });
  auto run_until = [&](Nanos when) {
    while (r.machine.clock() < when) r.machine.Timer();
  };
  Nanos start = r.machine.clock();
  r.host.PressAt(start + Seconds(0.01), keys::LeftCtrl, Seconds(1.0));
  r.host.PressAt(start + Seconds(0.2), keys::Right, Seconds(0.5));
  run_until(start + Seconds(1.1));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(s.ShipX[0], 150);

  // Ctrl pressed while Right is held: the ship stops until Right is pressed again.
  start = r.machine.clock();
  r.host.PressAt(start + Seconds(0.01), keys::Right, Seconds(1.0));
  r.host.PressAt(start + Seconds(0.5), keys::LeftCtrl);
  run_until(start + Seconds(0.55));
  const int stopped_at = s.ShipX[0];
  EXPECT_GT(stopped_at, 150);
  run_until(start + Seconds(1.1));
  EXPECT_EQ(s.ShipX[0], stopped_at);
  EXPECT_EQ(fired, 2);
}

TEST(ControlsTest, CapsLockOrNumLockSwitchesEveryGameKeyOffUntilPressedAgain) {
  for (const ScriptKey& lock : {ScriptKey{scan::kCapsLock, false, std::nullopt},
                                ScriptKey{scan::kNumLock, false, std::nullopt}}) {
    SCOPED_TRACE(lock.scan == scan::kCapsLock ? "Caps Lock" : "Num Lock");
    GameRig r;
    SharedState& s = r.state;
    StartPlay(r);
    EnableGameKeys(s);
    auto tap = [&](const ScriptKey& key) {
      r.host.PressAt(r.machine.clock(), key, 0);
      NextTick(r.machine);
    };
    tap(lock);
    for (const ScriptKey& key : {keys::Left, keys::LeftCtrl, keys::LeftAlt, keys::Esc}) tap(key);
    EXPECT_EQ(s.ShipX[0], 150);
    EXPECT_EQ(s.ShotActive[0], 0);
    EXPECT_EQ(s.Bombs, 3);
    EXPECT_EQ(s.GameOver, 0);
    tap(lock);
    for (const ScriptKey& key : {keys::Left, keys::LeftCtrl, keys::Esc}) tap(key);
    EXPECT_EQ(s.ShipX[0], 141);
    EXPECT_EQ(s.ShotActive[0], 1);
    EXPECT_EQ(s.GameOver, 1);
  }
}

}  // namespace
}  // namespace orv::test
