// Whole games on the headless host: the set-up and its saved background,
// the reset of every value, the first message, Esc, and the won game.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "platform/files/screen_file.h"
#include "tests/game/game_rig.h"

namespace orv::test {
namespace {

std::string ReadFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Screen ScreenOfFile(const std::string& file) {
  Screen screen{};
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint8_t>(file[7 + i]);
  return screen;
}

bool InRect(int x, int y, int x1, int y1, int x2, int y2) {
  return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

// Leftovers of an earlier game that the set-up must not keep.
void LeaveJunk(SharedState& s) {
  s.Score = 50;
  s.Level = 5;
  s.Bombs = 0;
  s.Lives = -1;
  s.Kills = 9;
  s.Damage = 1000;
  s.EnemiesThisLevel = 7;
  s.GameOver = 1;
  s.BlastRadius = 21;
  s.GameRunning = 1;
  for (int i = 0; i <= 2; ++i) {
    s.ShipHit[i] = 1;
    s.ShotActive[i] = 1;
    s.ShipY[i] = 77;
  }
  std::ofstream("gameback.gra") << "not a screen";
}

struct SetUpSeen {
  Screen at_message{}, at_start{};
  int level = 0, score = -1, bombs = 0, lives = 0, damage = -1, kills = -1, enemies = -1;
  int game_over = -1, hits = -1, shots = -1, x = 0, y = 0;
};

// Plays a game that Esc ends right after the set-up, and notes what the
// first message and the first moment of play show.
SetUpSeen PlayShortGame(GameRig& r) {
  SharedState& s = r.state;
  SetUpSeen seen;
  bool message_seen = false, started = false;
  r.host.on_key_wait = [&] {
    if (!message_seen) seen.at_message = r.Snap();
    message_seen = true;
  };
  r.host.on_poll = [&](std::vector<HostEvent>& events) {
    // GameRunning is still 1 from the game before until the set-up clears it.
    if (started || !message_seen || s.GameRunning == 0) return;
    started = true;
    seen.at_start = r.Snap();
    seen.level = s.Level, seen.score = s.Score, seen.bombs = s.Bombs, seen.lives = s.Lives;
    seen.damage = s.Damage, seen.kills = s.Kills, seen.enemies = s.EnemiesThisLevel;
    seen.game_over = s.GameOver, seen.x = s.ShipX[0], seen.y = s.ShipY[0];
    seen.hits = s.ShipHit[0] + s.ShipHit[1] + s.ShipHit[2];
    seen.shots = s.ShotActive[0] + s.ShotActive[1] + s.ShotActive[2];
    Tap(events, keys::Esc);
  };
  r.host.Press(keys::Enter);
  PlayGame(s);
  r.host.on_poll = nullptr;
  r.host.on_key_wait = nullptr;
  return seen;
}

TEST(PlayGameTest, EveryGameStartsAfreshAndRewritesItsBackground) {
  GameRig r;
  SharedState& s = r.state;
  for (int game = 1; game <= 2; ++game) {
    SCOPED_TRACE(game);
    LeaveJunk(s);
    SetUpSeen seen = PlayShortGame(r);
    EXPECT_EQ(seen.level, 1);
    EXPECT_EQ(seen.score, 0);
    EXPECT_EQ(seen.bombs, 3);
    EXPECT_EQ(seen.lives, 3);
    EXPECT_EQ(seen.damage, 0);
    EXPECT_EQ(seen.kills, 0);
    EXPECT_EQ(seen.enemies, 0);
    EXPECT_EQ(seen.game_over, 0);
    EXPECT_EQ(seen.hits, 0);
    EXPECT_EQ(seen.shots, 0);
    EXPECT_EQ(seen.x, 150);
    EXPECT_EQ(seen.y, 124);
    EXPECT_EQ(s.EnemiesThisLevel, 2);  // one pass ran: both enemies started
    EXPECT_EQ(s.GameOver, 1);

    std::string file = ReadFile("gameback.gra");
    ASSERT_EQ(file.size(), 64007u);
    EXPECT_EQ(file.substr(0, screen_file::kHeaderBytes), screen_file::Header(0, screen_file::kWholeScreen));
    Screen background = ScreenOfFile(file);
    // Everything but the message box and the panel's contents is the
    // background while the first message waits: no ship yet.
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        if (InRect(x, y, 50, 77, 260, 106) || InRect(x, y, 20, 175, 298, 194)) continue;
        ASSERT_EQ(At(seen.at_message, x, y), At(background, x, y)) << x << "," << y;
      }
    // Three reserve ships under the first message, two once it has closed;
    // the player's ship is drawn once, after it.
    for (int x : {128, 150, 172}) EXPECT_EQ(At(seen.at_message, x, 177), ImagePixel(s.PlayerImage, 0, 0)) << x;
    EXPECT_EQ(At(seen.at_start, 172, 177), 0);
    EXPECT_EQ(At(seen.at_start, 150, 177), ImagePixel(s.PlayerImage, 0, 0));
    Screen with_ship = WithImage(background, s.PlayerImage, 0, 150, 124, true);
    for (int y = 124; y < 140; ++y)
      for (int x = 150; x < 169; ++x) ASSERT_EQ(At(seen.at_start, x, y), At(with_ship, x, y));
  }
}

TEST(PlayGameTest, PlayfieldHasItsFrameBoxesBorderAndStars) {
  GameRig r;
  PlayShortGame(r);
  Screen bg = ScreenOfFile(ReadFile("gameback.gra"));
  EXPECT_EQ(At(bg, 160, 1), 57);
  EXPECT_EQ(At(bg, 161, 199), 57);
  EXPECT_EQ(At(bg, 1, 1), 216);
  EXPECT_EQ(At(bg, 319, 50), 215);
  EXPECT_EQ(At(bg, 0, 50), 0);    // column 0 and row 0 are not drawn
  EXPECT_EQ(At(bg, 160, 0), 0);
  EXPECT_EQ(At(bg, 5, 3), 8);     // the viewport's border
  EXPECT_EQ(At(bg, 313, 171), 8);
  EXPECT_EQ(At(bg, 3, 100), 216 - 2);
  for (auto [x, y] : {std::pair{19, 180}, {68, 194}, {99, 187}, {114, 180}, {204, 194}, {299, 180}, {125, 174}, {193, 195}})
    EXPECT_EQ(At(bg, x, y), 8) << x << "," << y;
  EXPECT_EQ(At(bg, 40, 187), 0);  // the energy box is empty
  // The stars, worked out from the generator after Randomize(10): the first
  // is (169, 47) in colour 15 (draws 0.574993312, 0.237586617, 0.529530823);
  // the second and third fall on rows 195 and 194, below the playfield, and
  // are clipped; the fourth to sixth follow. 564 of the 700 fall inside the
  // playfield, on 562 pixels: 151 of colour 14, 149 of 1, 143 of 15 and 119
  // of 8.
  const struct {
    int x, y, colour;
  } first_stars[] = {{169, 47, 15}, {203, 115, 1}, {179, 83, 14}, {299, 136, 1}};
  for (const auto& star : first_stars) EXPECT_EQ(At(bg, star.x, star.y), star.colour);
  std::map<int, int> stars;
  for (int y = 4; y <= 170; ++y)
    for (int x = 6; x <= 312; ++x) {
      int p = At(bg, x, y);
      if (p == 0) continue;
      ++stars[p];
      ASSERT_TRUE(p == 1 || p == 8 || p == 15 || p == 14) << p;
    }
  EXPECT_EQ(stars, (std::map<int, int>{{1, 149}, {8, 119}, {14, 151}, {15, 143}}));
}

TEST(PlayGameTest, EscDuringAMessageOnlyClosesItAndDuringPlayEndsTheGame) {
  GameRig r;
  SharedState& s = r.state;
  int game_over_at_start = -1;
  Nanos start = 0;
  r.host.on_poll = [&](std::vector<HostEvent>& events) {
    if (s.GameRunning == 0) return;
    if (start == 0) {
      start = r.machine.clock();
      game_over_at_start = s.GameOver;
    } else if (r.machine.clock() > start + Seconds(1.0) && s.GameOver == 0) {
      Tap(events, keys::Esc);
    }
  };
  r.host.Press(keys::Esc);  // closes the first message
  PlayGame(s);
  EXPECT_EQ(game_over_at_start, 0);
  EXPECT_GE(s.EnemiesThisLevel, 2);
  EXPECT_GE(s.ShipY[1], 20);  // the enemies descended for a second
  EXPECT_EQ(s.GameOver, 1);
  // The game's keys are off again.
  r.host.on_poll = nullptr;
  r.host.PressAt(r.machine.clock() + Seconds(0.01), keys::Left);
  for (int i = 0; i < 100; ++i) r.machine.Timer();
  EXPECT_EQ(s.ShipX[0], 150);
}

// The game is won at the 15th start of level 9, also when that start is the
// first enemy's and the second starts in the same pass: won once.
TEST(PlayGameTest, FifteenthStartOfLevelNineWinsTheGame) {
  for (int enemies : {13, 14}) {
    SCOPED_TRACE(enemies);
    GameRig r;
    SharedState& s = r.state;
    bool placed = false;
    Screen last_message{};
    r.host.on_poll = [&](std::vector<HostEvent>&) {
      if (placed || s.GameRunning == 0) return;
      placed = true;
      s.Level = 9;
      s.EnemiesThisLevel = enemies;  // 134 or 133 starts made
    };
    r.host.on_key_wait = [&] { last_message = r.Snap(); };
    r.host.Press(keys::Enter);  // the first message
    r.host.Press(keys::Enter);  // the won message
    EXPECT_NO_THROW(PlayGame(s));
    EXPECT_TRUE(r.host.ScriptDone());
    EXPECT_EQ(s.GameOver, 1);
    EXPECT_EQ(s.Level, 9);
    EXPECT_TRUE(EndsWithSound(r.machine, "Won"));
    EXPECT_TRUE(ShowsText(last_message, 11, 8, "Congratulations, you won!", 16));
    EXPECT_TRUE(ShowsText(last_message, 12, 8, "You are now an Orvantis", 16));
    EXPECT_TRUE(ShowsText(last_message, 13, 13, "Press any key...", 16));
  }
}

TEST(PlayGameTest, LevelRisesAtTheFifteenthStart) {
  GameRig r;
  SharedState& s = r.state;
  StartPlay(r);
  s.EnemiesThisLevel = 14;
  DrawShip(s, 1);  // the 15th start
  EXPECT_EQ(s.EnemiesThisLevel, 15);
  NextLevel(s);
  EXPECT_EQ(s.Level, 2);
  EXPECT_EQ(s.EnemiesThisLevel, 0);
  EXPECT_TRUE(ShowsText(r.Snap(), 24, 14, "2", 3));
  EXPECT_EQ(s.GameOver, 0);
}

// ---- The shots' pace ----

// The flight of a player's shot fired from (150, 124): 25 steps of 5 pixels
// to the top. A step runs at the first pass at which the clock's reading is
// more than 0.05 past that of the last step. The readings of two ticks in a
// row differ by 5 or 6 hundredths, and 5 hundredths count as more than 0.05
// only where single precision rounds the difference up, which depends on
// the time of day: some ticks go by without a step.
struct ShotFlight {
  const char* when;
  int64_t tick;                // the tick in which the shot is fired
  std::vector<int64_t> steps;  // each step's reading, in hundredths since midnight
  int ticks;                   // ticks from the first step to the last
};

// Worked out by hand, tick by tick, from the readings of the clock.
const ShotFlight kShotFlights[] = {
    // 0:00:04.99 on: readings near 5 s, rounded to 2^-21 s; 5.05 - 4.99 is
    // 0.0600004, 5.10 - 5.05 is 0.0499997: no step at 5.10.
    {"five seconds after midnight",
     91,
     {499, 505, 516, 521, 527, 532, 538, 549, 554, 560, 565, 571, 576,
      582, 593, 598, 604, 609, 615, 626, 637, 642, 648, 653, 659},
     30},
    // 12:00:00.05 on: readings rounded to 1/256 s, 5 hundredths become
    // 13/256 (more than 0.05) or 12/256 (not).
    {"noon",
     786521,
     {4320005, 4320010, 4320016, 4320021, 4320027, 4320032, 4320038, 4320043, 4320049,
      4320054, 4320060, 4320071, 4320076, 4320082, 4320087, 4320093, 4320098, 4320104,
      4320109, 4320115, 4320120, 4320126, 4320137, 4320142, 4320148},
     27},
    // 23:59:59.44 on, through midnight: readings rounded to 1/128 s, 5
    // hundredths become 7/128 (more than 0.05) or 6/128 (not).
    {"late evening, through midnight",
     1573030,
     {8639944, 8639950, 8639961, 8639972, 8639977, 8639983, 8639988, 8639994, 8639999,
      8640005, 8640010, 8640016, 8640021, 8640027, 8640038, 8640049, 8640060, 8640071,
      8640082, 8640093, 8640104, 8640109, 8640115, 8640120, 8640126},
     34},
};

TEST(PlayGameTest, AShotStepsWhenTheClockHasMovedOnByMoreThanFiveHundredths) {
  for (const ShotFlight& flight : kShotFlights) {
    SCOPED_TRACE(flight.when);
    // The game is under way 5 s after the start; the shot is fired then,
    // within its tick.
    const double fired = (static_cast<double>(flight.tick) + 0.5) * kClockTickSeconds;
    GameRig r(fired - 5);
    SharedState& s = r.state;
    s.EnemyStepTime[1] = s.EnemyStepTime[2] = 1e30f;  // no enemy ever starts
    std::vector<int64_t> steps;
    float last_step = 0;
    bool left = false;
    r.host.on_poll = [&](std::vector<HostEvent>& events) {
      if (s.ShotStepTime != last_step) {
        last_step = s.ShotStepTime;
        steps.push_back(std::llround(static_cast<double>(last_step) * 100));
      }
      if (!left && steps.size() == 25 && s.ShotActive[0] == 0) {
        left = true;
        Tap(events, keys::Esc);
      }
    };
    r.host.Press(keys::Space);  // closes "You have 3 lives"
    r.host.PressAt(Seconds(5), keys::LeftCtrl);
    PlayGame(s);
    EXPECT_EQ(steps, flight.steps);
    int ticks = 1;
    for (size_t i = 1; i < steps.size(); ++i) ticks += steps[i] - steps[i - 1] <= 6 ? 1 : 2;
    EXPECT_EQ(ticks, flight.ticks);
  }
}

}  // namespace
}  // namespace orv::test
