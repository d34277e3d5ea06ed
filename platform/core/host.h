#pragma once
// What the machine needs from the outside world, and nothing more.
// Three implementations: the SDL2 host (platform/sdl) for players on the
// desktop, the browser host (platform/web) for the page, and the headless
// host (platform/headless) for tests and replays without a window.

#include <cstdint>
#include <vector>

#include "platform/core/time.h"

namespace orv {

class Display;
class SoundQueue;

// One event from the host's keyboard or window.
struct HostEvent {
  enum class Kind {
    KeyDown,      // a key went down (the host never sends its own repeats)
    KeyUp,        // a key went up
    ReleaseAll,   // the window lost the focus: every held key counts as released
    Quit,         // the window was closed: the program ends at once
  };
  Kind kind = Kind::KeyDown;
  uint8_t scan = 0;        // PC scan code (set 1)
  bool extended = false;   // the key sends the extended prefix (0xE0) first
  // The character the key types in code page 437 under the host's keyboard
  // layout, when the host knows it (letters, digits, punctuation). Without
  // one the machine translates the scan code as a US keyboard would.
  bool has_character = false;
  uint8_t character = 0;
};

// Why the machine waits; the headless host uses it to decide when a
// scripted key "at the next wait for a key" is due.
enum class WaitReason {
  Pace,   // emulated time ran ahead of the host's clock
  Tick,   // the program polls the clock and nothing changes until the next tick
  Key,    // the program waits for a key
  Sound,  // the program waits for the sound queue
};

class Host {
 public:
  virtual ~Host() = default;

  // The host's monotonic clock, nanoseconds since the host started.
  virtual Nanos Now() = 0;

  // Seconds since local midnight at Now() == 0.
  virtual double TimeOfDayAtStart() = 0;

  // Appends the pending events; never waits.
  virtual void Poll(std::vector<HostEvent>& events) = 0;

  // The least host time between two Polls at the machine's step
  // boundaries: a window system's events cost a few calls to take, and a
  // busy program passes some 20 000 boundaries a second. The waits ask
  // whenever they end by input all the same. 0: at every boundary.
  virtual Nanos PollInterval() const { return 0; }

  // Sleeps until Now() >= until or an event is pending (until may be
  // kForever). Returns true when an event is pending. For WaitReason::Pace
  // it sleeps until `until` whatever arrives meanwhile.
  virtual bool Wait(Nanos until, WaitReason reason) = 0;

  // Shows the screen as the display holds it (graphics or text mode).
  virtual void Present(const Display& display) = 0;

  // The machine's sound queue, which the host's speaker plays. Called once.
  virtual void AttachSound(SoundQueue& queue) { (void)queue; }

  // The program has ended: show the final screen (and keep it, for a window).
  virtual void ProgramEnded(const Display& display) { (void)display; }
};

}  // namespace orv
