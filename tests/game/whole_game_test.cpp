// A whole game on the headless host, played by an autopilot that steers the
// ship under the lowest enemy and fires now and then, until all three lives
// are lost. The panel on the last screen of the game must show the score
// and kills that the game's own events add up to.

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/game/game_rig.h"

namespace orv::test {
namespace {

// The lowest enemy still coming down above the player, or 0.
int Target(const SharedState& s) {
  int best = 0;
  for (int j = 1; j <= 2; ++j)
    if (s.ShipY[j] < 124 && s.ShipHit[j] == 0 && (best == 0 || s.ShipY[j] > s.ShipY[best])) best = j;
  return best;
}

// The first line of each message a lost game shows, in order.
struct MessageStart {
  int row, column;
  const char* text;
};
const MessageStart kMessageStarts[] = {
    {12, 12, "You have 3 lives"},
    {12, 9, "You have still 2 lives"},
    {12, 9, "This is your last life!"},
    {11, 8, "Oh no, you lost the game!"},
};

struct Tally {
  int explosions_ended = 0;  // enemies destroyed: 5 points and a kill each
  int collisions = 0;        // one kill more each
};

TEST(WholeGameTest, LosingAllThreeLivesEndsTheGameWithItsScoreOnThePanel) {
  GameRig r;
  SharedState& s = r.state;
  Tally tally;
  Nanos next_move = 0, next_shot = 0;
  int hit_before[3] = {0, 0, 0};
  int damage_before = 0;
  bool captured = false;
  Screen last{};
  std::vector<std::string> messages;

  r.host.on_poll = [&](std::vector<HostEvent>& events) {
    // Count what happens, as it happens.
    for (int j = 1; j <= 2; ++j) {
      if (hit_before[j] == 1 && s.ShipHit[j] == 0) ++tally.explosions_ended;
      hit_before[j] = s.ShipHit[j];
    }
    if (s.Damage >= 1000 && damage_before < 1000) ++tally.collisions;
    damage_before = s.Damage;
    // The last screen of the game: rebuilt after the lost message.
    if (s.GameOver == 1 && s.GameRunning == 1 && !captured) {
      captured = true;
      last = r.Snap();
    }
    Nanos now = r.machine.clock();
    if (s.GameRunning == 0 || s.GameOver == 1) return;
    if (now > Seconds(900)) Tap(events, keys::Esc);  // a game that never ends fails below
    int j = Target(s);
    if (j == 0) return;
    int aim = s.ShipX[j] + 6;
    if (now >= next_move && std::abs(s.ShipX[0] - aim) > 4) {
      Tap(events, s.ShipX[0] < aim ? keys::Right : keys::Left);
      next_move = now + Seconds(0.06);
    } else if (now >= next_shot && std::abs(s.ShipX[0] - aim) <= 4) {
      Tap(events, keys::LeftCtrl);
      next_shot = now + Seconds(0.7);
    }
  };
  r.host.on_key_wait = [&] {
    Screen now = r.Snap();
    for (const MessageStart& m : kMessageStarts)
      if (ShowsText(now, m.row, m.column, m.text, 16) && (messages.empty() || messages.back() != m.text))
        messages.push_back(m.text);
  };
  for (int i = 0; i < 4; ++i) r.host.Press(keys::Enter);

  PlayGame(s);

  ASSERT_TRUE(captured);
  std::vector<std::string> want;
  for (const MessageStart& m : kMessageStarts) want.push_back(m.text);
  EXPECT_EQ(messages, want);
  EXPECT_TRUE(r.host.ScriptDone());
  EXPECT_EQ(s.GameOver, 1);
  EXPECT_LE(s.Lives, 0);
  EXPECT_EQ(s.Score, 5 * tally.explosions_ended);
  EXPECT_EQ(s.Kills, tally.explosions_ended + tally.collisions);
  EXPECT_GT(s.Score, 0);
  EXPECT_LT(r.machine.clock(), Seconds(900));

  char score[8], kills[8], level[8];
  std::snprintf(score, sizeof score, "%05d", s.Score);
  std::snprintf(kills, sizeof kills, "%03d", s.Kills);
  std::snprintf(level, sizeof level, "%d", s.Level);
  EXPECT_TRUE(ShowsText(last, 24, 27, score, 3)) << score;
  EXPECT_TRUE(ShowsText(last, 24, 10, kills, 3)) << kills;
  EXPECT_TRUE(ShowsText(last, 24, 14, level, 3)) << level;
  // No reserve ship, no energy, three bombs.
  for (int y = 175; y <= 194; ++y)
    for (int x = 126; x <= 192; ++x) ASSERT_EQ(At(last, x, y), 0) << x << "," << y;
  for (int x = 21; x <= 66; x += 3) EXPECT_EQ(At(last, x, 187), 8) << x;
  for (int x = 252; x <= 297; x += 3) EXPECT_EQ(At(last, x, 187), 3) << x;
}

}  // namespace
}  // namespace orv::test
