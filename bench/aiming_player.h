#pragma once
// The benchmarks' player in a game: it steers under the lowest enemy on its
// way down and fires once it stands under it.

#include <cstdlib>
#include <vector>

#include "platform/headless/headless_host.h"
#include "program/state.h"

namespace orv {

class AimingPlayer {
 public:
  // Adds to `events` the key the player presses and lets go at `now` in the
  // game of `s`, if any: an arrow at most every 60 ms, Ctrl at most every
  // 700 ms.
  void Poll(const SharedState& s, Nanos now, std::vector<HostEvent>& events) {
    if (s.GameRunning == 0 || s.GameOver != 0) return;
    int target = 0;
    for (int j = 1; j <= 2; ++j)
      if (s.ShipY[j] < 124 && s.ShipHit[j] == 0 && (target == 0 || s.ShipY[j] > s.ShipY[target]))
        target = j;
    if (target == 0 || now < next_key_) return;
    const int aim = s.ShipX[target] + 6;
    const bool fire = std::abs(s.ShipX[0] - aim) <= 4;
    const ScriptKey& key = fire ? keys::LeftCtrl : s.ShipX[0] < aim ? keys::Right : keys::Left;
    for (bool down : {true, false})
      for (const HostEvent& e : KeyEvents(key, down)) events.push_back(e);
    next_key_ = now + (fire ? 700 : 60) * kMillisecond;
  }

 private:
  Nanos next_key_ = 0;
};

}  // namespace orv
