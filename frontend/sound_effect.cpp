// Every sound of the game and the menu, by name: a mode string and the
// notes for PlayMusic, or a sweep of short tones for PlayTone.

#include "frontend/frontend.h"
#include "program/program.h"

namespace orv {

namespace {

// Each sweep tone lasts 0.1 clock ticks, as a single-precision value.
constexpr float kSweepToneTicks = 0.1f;

void Music(SharedState& s, const char* mode, const char* notes) {
  s.machine.PlayMusic(mode);
  s.machine.PlayMusic(notes);
}

}  // namespace

void SoundEffect(SharedState& s, const std::string& kind) {
  Machine& m = s.machine;
  if (kind == "PlayerFire") {
    Music(s, "MB L20 T255 O0", "GEFDC");
  } else if (kind == "EnemyFire") {
    Music(s, "MB L20 T255 O1", "GEFDC");
  } else if (kind == "Explode") {
    m.PlayMusic("MB L32 T200 O0");
    for (int i = 0; i < 3; ++i) m.PlayMusic("GEFDCE");
  } else if (kind == "MenuPos") {
    Music(s, "MB L30 T200 O0", "B");
  } else if (kind == "MenuReturn") {
    Music(s, "MB L50 T200 O0", "A");
  } else if (kind == "WrongButton") {
    Music(s, "MB L32 T200 O0", "E");
  } else if (kind == "Won") {
    for (int f = 100; f <= 1000; f += 10) m.PlayTone(f, kSweepToneTicks);
  } else if (kind == "Lost") {
    for (int f = 600; f >= 102; f -= 3) m.PlayTone(f, kSweepToneTicks);
  } else {
    ErrorHandler(s, "Case else");
  }
}

}  // namespace orv
