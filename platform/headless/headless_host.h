#pragma once
// The test host: a virtual clock that jumps to the next event whenever the
// machine waits, a script of key events (at virtual times, at the next wait
// for a key, or a delay after the previous item), the frames presented, and
// a way to run a whole program until it ends, the script runs out or a
// limit of virtual time is reached.
//
// The same script always gives the same run, bit for bit.

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/host.h"
#include "platform/display/display.h"
#include "platform/input/scan_codes.h"

namespace orv {

class Machine;

// A key as the script presses it: scan code, extended prefix, and the
// character the host would report (none for keys that type none).
// `shifted`: the key is typed with the left Shift held (capitals, shifted
// punctuation), as on a real keyboard: the machine takes the case of a
// letter from its own Shift state, not from the host's character.
struct ScriptKey {
  uint8_t scan;
  bool extended = false;
  std::optional<uint8_t> character;
  bool shifted = false;
};

namespace keys {
inline constexpr ScriptKey Esc{scan::kEsc, false, 27};
inline constexpr ScriptKey Enter{scan::kEnter, false, 13};
inline constexpr ScriptKey Backspace{scan::kBackspace, false, 8};
inline constexpr ScriptKey Space{scan::kSpace, false, ' '};
inline constexpr ScriptKey LeftCtrl{scan::kCtrl, false, std::nullopt};
inline constexpr ScriptKey LeftAlt{scan::kAlt, false, std::nullopt};
// The arrows of the cursor block.
inline constexpr ScriptKey Up{scan::kUp, true, std::nullopt};
inline constexpr ScriptKey Down{scan::kDown, true, std::nullopt};
inline constexpr ScriptKey Left{scan::kLeft, true, std::nullopt};
inline constexpr ScriptKey Right{scan::kRight, true, std::nullopt};
inline constexpr ScriptKey LeftShift{scan::kLeftShift, false, std::nullopt};
// A letter, digit or punctuation key of a US keyboard typing `c`, shifted
// where a US keyboard needs Shift for it.
ScriptKey Char(char c);
}  // namespace keys

// The events a key going down or up sends: a shifted key's Shift goes down
// just before the key, and up just after it.
std::vector<HostEvent> KeyEvents(const ScriptKey& key, bool down);

// Thrown when the machine waits for a key and the script has none left.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the script of keys has ended") {}
};

// Thrown when the virtual clock would pass the limit set for a run.
struct TimeLimitReached : std::runtime_error {
  TimeLimitReached() : std::runtime_error("the limit of virtual time is reached") {}
};

// How a run on the headless host ended.
enum class RunEnd {
  ProgramEnd,   // the program ended (credits or error screen)
  ScriptEnded,  // it waited for a key and the script had none left
  TimeLimit,    // the virtual clock reached the limit
  Quit,         // the script closed the window
  Returned,     // the body returned (a test's own body; the program never does)
};
const char* RunEndName(RunEnd end);

// One presented frame: what the display held, and when.
struct PresentedFrame {
  Nanos at;
  Display display;
};

class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(double time_of_day_at_start = 12 * 3600.0);

  // ---- The script ----
  // Every press holds Shift around a shifted key (ScriptKey::shifted).
  // Key down at virtual time `when`, key up `held` later.
  void PressAt(Nanos when, const ScriptKey& key, Nanos held = 50 * kMillisecond);
  // Key down, or key up, at virtual time `when` (a key held across steps).
  void KeyDownAt(Nanos when, const ScriptKey& key);
  void KeyUpAt(Nanos when, const ScriptKey& key);
  // Key down and up at the next wait for a key (after the earlier items).
  void Press(const ScriptKey& key);
  // Key down `delay` after the previous item of the script happened (after
  // now when the script is empty), key up `held` after that.
  void PressAfter(Nanos delay, const ScriptKey& key, Nanos held = 50 * kMillisecond);
  // Each character of `text` pressed at successive waits for a key.
  void Type(const std::string& text);
  void EventAt(Nanos when, const HostEvent& event);
  void EventAfter(Nanos delay, const HostEvent& event);
  bool ScriptDone() const { return script_.empty(); }

  // ---- Running ----
  // Runs `body` (the program on `machine`) until it ends, the script runs
  // out or the virtual clock reaches `limit`, and says which. A program
  // that ends gets ProgramEnded, as the player's host gives it.
  RunEnd Run(Machine& machine, const std::function<void()>& body, Nanos limit = kForever);
  // Without Run: Wait throws TimeLimitReached beyond this virtual time.
  void SetTimeLimit(Nanos limit) { limit_ = limit; }
  // Asked at step boundaries at most this often, as a window is; set
  // before the machine is made. By default at every boundary, so that a
  // test sees every step.
  void SetPollInterval(Nanos interval) { poll_interval_ = interval; }

  // ---- Host ----
  Nanos Now() override { return now_; }
  double TimeOfDayAtStart() override { return time_of_day_; }
  void Poll(std::vector<HostEvent>& events) override;
  Nanos PollInterval() const override { return poll_interval_; }
  bool Wait(Nanos until, WaitReason reason) override;
  void Present(const Display& display) override;
  void ProgramEnded(const Display& display) override;
  // Keeps the record of every played entry, for the tests to read back.
  void AttachSound(SoundQueue& queue) override;

  // ---- What was shown ----
  int presents() const { return presents_; }
  // The screen as last presented (none before the first present).
  const std::optional<Display>& last_presented() const { return last_presented_; }
  // Every presented frame, when recording is on (off by default: each
  // frame is a copy of the whole display).
  void RecordFrames(bool on) { recording_ = on; }
  const std::vector<PresentedFrame>& frames() const { return frames_; }
  bool ended() const { return final_screen_.has_value(); }
  // The screen the program ended on.
  const std::optional<Display>& final_screen() const { return final_screen_; }

 private:
  struct Item {
    enum class When { At, OnKeyWait, After };
    When when;
    Nanos time;  // At: the virtual time; After: the delay
    HostEvent event;
  };
  bool HeadDue() const;
  void Add(Item item);
  // The key's events: the first as `when` and `time` say, the rest right after.
  void AddKey(Item::When when, Nanos time, const ScriptKey& key, bool down);
  void Deliver(std::vector<HostEvent>& events);
  void ResolveHead();
  void AdvanceTo(Nanos t);

  double time_of_day_;
  Nanos now_ = 0;
  Nanos limit_ = kForever;
  Nanos poll_interval_ = 0;
  std::deque<Item> script_;
  int presents_ = 0;
  std::optional<Display> last_presented_;
  bool recording_ = false;
  std::vector<PresentedFrame> frames_;
  std::optional<Display> final_screen_;
};

}  // namespace orv
