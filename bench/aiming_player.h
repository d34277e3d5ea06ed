#pragma once
// The benchmarks' player in a game: it steers under the lowest enemy on its
// way down and fires once it stands under it; one that dodges also steps
// out of the way of the enemies' shots and of an enemy coming down on it.
// And a headless host with that player at the keys for a whole run, and
// the recording of such a run.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/journal/recorder.h"
#include "program/program.h"
#include "program/state.h"

namespace orv {

class AimingPlayer {
 public:
  explicit AimingPlayer(bool dodges = false) : dodges_(dodges) {}

  // Adds to `events` the key the player presses and lets go at `now` in the
  // game of `s`, if any: an arrow at most every 60 ms, Ctrl at most every
  // 700 ms (and, unless it dodges, nothing else for 700 ms after it).
  void Poll(const SharedState& s, Nanos now, std::vector<HostEvent>& events) {
    if (s.GameRunning == 0 || s.GameOver != 0 || now < next_key_) return;
    if (dodges_) {
      if (const std::optional<Span> threat = Threat(s, s.ShipX[0])) {
        const bool left = Away(s.ShipX[0], *threat) < 0;
        return Press(left ? keys::Left : keys::Right, 60, now, events);
      }
    }
    int target = 0;
    for (int j = 1; j <= 2; ++j)
      if (s.ShipY[j] < 124 && s.ShipHit[j] == 0 && (target == 0 || s.ShipY[j] > s.ShipY[target]))
        target = j;
    if (target == 0) return;
    const int aim = s.ShipX[target] + 6;
    if (std::abs(s.ShipX[0] - aim) > 4) {
      const int step = s.ShipX[0] < aim ? kStep : -kStep;
      if (dodges_ && Threat(s, s.ShipX[0] + step)) return;  // it waits rather than step into it
      return Press(step > 0 ? keys::Right : keys::Left, 60, now, events);
    }
    // One that dodges may move on at once after a shot, but fires no faster.
    if (dodges_ && (now < next_fire_ || s.ShotActive[0] != 0)) return;
    next_fire_ = now + 700 * kMillisecond;
    Press(keys::LeftCtrl, dodges_ ? 60 : 700, now, events);
  }

 private:
  static constexpr int kStep = 9;    // an arrow moves the ship this far
  static constexpr int kWidth = 18;  // the ship's columns beyond its first
  static constexpr int kRoom = 4;    // kept from a shot or an enemy

  struct Span {
    int from, to;
  };

  void Press(const ScriptKey& key, int pause_ms, Nanos now, std::vector<HostEvent>& events) {
    for (bool down : {true, false})
      for (const HostEvent& e : KeyEvents(key, down)) events.push_back(e);
    next_key_ = now + pause_ms * kMillisecond;
  }

  // The columns of an enemy's shot on its way down, or of an enemy low
  // enough to collide, that cover the player's at column `x`; none when
  // nothing does.
  static std::optional<Span> Threat(const SharedState& s, int x) {
    for (int j = 1; j <= 2; ++j) {
      // Enemy 1's two bullets, enemy 2's laser.
      const Span shot{s.ShotX[j] + (j == 1 ? 4 : 15) - kRoom,
                      s.ShotX[j] + (j == 1 ? 26 : 15) + kRoom};
      // A shot hits while its head is up to 15 rows below the player's top.
      if (s.ShotActive[j] != 0 && s.ShotY[j] <= s.ShipY[0] + 20 && Covers(shot, x)) return shot;
      const Span enemy{s.ShipX[j] - kRoom, s.ShipX[j] + 30 + kRoom};
      const bool coming = s.ShipHit[j] == 0 && s.ShipY[j] < 1000 && s.ShipY[j] + 40 >= s.ShipY[0];
      if (coming && Covers(enemy, x)) return enemy;
    }
    return std::nullopt;
  }

  static bool Covers(const Span& span, int x) { return x + kWidth >= span.from && x <= span.to; }

  // The nearer way out of `span` (-1 left, +1 right) that stays on the playfield.
  static int Away(int x, const Span& span) {
    if (span.to + 1 > 292) return -1;
    if (span.from - kWidth - 1 < 0) return +1;
    return x + kWidth - span.from < span.to - x ? -1 : +1;
  }

  bool dodges_;
  Nanos next_key_ = 0, next_fire_ = 0;
};

// The headless host with a player at the keys for a whole run: in a game
// the aiming player; at every wait for a key it goes on (the intro, the
// menu's play entry, the messages), and once the game is over it quits
// from the menu and leaves the credits. With `game_length`, it ends the
// game with Esc once it has run that long. Runs that start at another time
// of day go otherwise (the random numbers).
class AimingPlayerHost : public HeadlessHost {
 public:
  explicit AimingPlayerHost(bool dodges = false, Nanos game_length = kForever,
                            double time_of_day_at_start = 12 * 3600.0)
      : HeadlessHost(time_of_day_at_start), player_(dodges), game_length_(game_length) {}

  SharedState* state = nullptr;

  void Poll(std::vector<HostEvent>& events) override {
    HeadlessHost::Poll(events);
    if (!state) return;
    if (state->GameRunning != 0 && game_start_ == kForever) game_start_ = Now();
    if (!escaped_ && game_start_ != kForever && Now() - game_start_ >= game_length_) {
      escaped_ = true;
      for (bool down : {true, false})
        for (const HostEvent& e : KeyEvents(keys::Esc, down)) events.push_back(e);
      return;
    }
    player_.Poll(*state, Now(), events);
  }

  bool Wait(Nanos until, WaitReason reason) override {
    if (reason == WaitReason::Key && ScriptDone() && state) NextKey(*state);
    return HeadlessHost::Wait(until, reason);
  }

 private:
  void NextKey(const SharedState& s) {
    if (s.GameOver == 0) {
      Press(keys::Enter);
    } else if (s.Lives <= 0 && !escaped_ && !lost_seen_) {  // a game can end below 0 lives
      lost_seen_ = true;  // the "Lost" message
      Press(keys::Enter);
    } else if (!quit_) {
      quit_ = true;
      Press(keys::Up);
      Press(keys::Enter);
    } else {
      Press(keys::Space);
    }
  }

  AimingPlayer player_;
  Nanos game_length_;
  Nanos game_start_ = kForever;
  bool escaped_ = false, lost_seen_ = false, quit_ = false;
};

// What a recorded whole run came to.
struct RecordedRun {
  Nanos clock = 0;  // the machine's clock at the end
  int score = 0;    // of the last game
};

// Records the whole run of the program on `host` into `path`. None, with
// the reason on standard error after `bench`'s name, when the run does not
// end as the program does or its recording is incomplete.
inline std::optional<RecordedRun> RecordWholeRun(AimingPlayerHost& host, const std::string& path,
                                                 const char* bench) {
  Recorder recorder(path);
  Machine machine(host, &recorder);
  SharedState state(machine);
  host.state = &state;
  const RunEnd end = host.Run(machine, [&] { RunProgram(state); });
  host.state = nullptr;
  if (end != RunEnd::ProgramEnd || !recorder.error().empty()) {
    std::fprintf(stderr, "%s: the recorded run ended by %s %s\n", bench, RunEndName(end),
                 recorder.error().c_str());
    return std::nullopt;
  }
  return RecordedRun{machine.clock(), state.Score};
}

}  // namespace orv
