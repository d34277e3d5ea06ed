#pragma once
// The test host: a virtual clock that jumps to the next event whenever the
// machine waits, a script of key events (at virtual times, or at the next
// wait for a key), and a count of the frames presented.
//
// The same script always gives the same run, bit for bit.

#include <deque>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/host.h"

namespace orv {

// A key as the script presses it: scan code, extended prefix, and the
// character the host would report (none for keys that type none).
struct ScriptKey {
  uint8_t scan;
  bool extended = false;
  std::optional<uint8_t> character;
};

namespace keys {
inline constexpr ScriptKey Esc{1, false, 27};
inline constexpr ScriptKey Enter{28, false, 13};
inline constexpr ScriptKey Backspace{14, false, 8};
inline constexpr ScriptKey Space{57, false, ' '};
inline constexpr ScriptKey LeftCtrl{29, false, std::nullopt};
inline constexpr ScriptKey LeftAlt{56, false, std::nullopt};
inline constexpr ScriptKey Up{72, true, std::nullopt};
inline constexpr ScriptKey Down{80, true, std::nullopt};
inline constexpr ScriptKey Left{75, true, std::nullopt};
inline constexpr ScriptKey Right{77, true, std::nullopt};
// A letter, digit or punctuation key of a US keyboard typing `c`.
ScriptKey Char(char c);
}  // namespace keys

// Thrown when the machine waits for a key and the script has none left.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the script of keys has ended") {}
};

class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(double time_of_day_at_start = 12 * 3600.0);

  // ---- The script ----
  // Key down at `when`, key up `held` later.
  void PressAt(Nanos when, const ScriptKey& key, Nanos held = 50 * kMillisecond);
  // Key down and up at the next wait for a key (after the earlier items).
  void Press(const ScriptKey& key);
  // Each character of `text` pressed at successive waits for a key.
  void Type(const std::string& text);
  void EventAt(Nanos when, const HostEvent& event);
  void EventOnWait(const HostEvent& event);
  bool ScriptDone() const { return script_.empty(); }

  // ---- Host ----
  Nanos Now() override { return now_; }
  double TimeOfDayAtStart() override { return time_of_day_; }
  void Poll(std::vector<HostEvent>& events) override;
  bool Wait(Nanos until, WaitReason reason) override;
  void Present(const Display& display) override;
  void ProgramEnded(const Display& display) override;
  // Keeps the record of every played entry, for the tests to read back.
  void AttachSound(SoundQueue& queue) override;

  int presents() const { return presents_; }
  bool ended() const { return ended_; }

 private:
  struct Item {
    std::optional<Nanos> at;  // none: at the next wait for a key
    HostEvent event;
  };
  bool HeadDue() const;
  void Insert(Item item);

  double time_of_day_;
  Nanos now_ = 0;
  std::deque<Item> script_;
  int presents_ = 0;
  bool ended_ = false;
};

}  // namespace orv
