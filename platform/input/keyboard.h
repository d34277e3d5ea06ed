#pragma once
// The keyboard as the BIOS and the key slots see it: the shift and lock
// byte, the type-ahead buffer, typematic repeat, and the key slots 15 to 25
// that take matching presses away from the buffer and queue their events.
//
// The Machine feeds host events in, and at each step boundary asks for the
// next slot whose handler is to run.

#include <bitset>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/time.h"

namespace orv {

class Keyboard {
 public:
  static constexpr int kFirstSlot = 15;
  static constexpr int kLastSlot = 25;
  static constexpr size_t kBufferSize = 15;  // the BIOS type-ahead buffer

  // Bits of the BIOS shift/lock byte.
  static constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04,
                           kAlt = 0x08, kScrollLock = 0x10, kNumLock = 0x20,
                           kCapsLock = 0x40, kInsert = 0x80;
  // The extended-prefix bit of a slot's flags (DefineKey).
  static constexpr uint8_t kExtendedFlag = 0x80;

  Keyboard();

  // --- Host input (times on the machine's clock) ---
  // A key went down. A matching slot that is on or held is marked; any
  // other press goes to the buffer as the BIOS translates it. The shift
  // state a press is matched with is the one before the key itself changes it.
  void Press(uint8_t scan, bool extended, std::optional<uint8_t> character, Nanos now);
  void Release(uint8_t scan, bool extended);
  // Every held key counts as released (Shift, Ctrl and Alt go off; the locks stay).
  void ReleaseAll();
  // Generates the typematic repeats of the held key that are due by now.
  void Update(Nanos now);
  // When the next repeat is due (kForever when no key repeats).
  Nanos NextRepeat() const { return repeating_ ? next_repeat_ : kForever; }
  // Typematic delay and interval (PC default: 500 ms, about 10.9 a second).
  void SetTypematic(Nanos delay, Nanos interval);

  // --- The BIOS byte (at start Num Lock is on, as after a PC's boot) ---
  uint8_t flags() const { return flags_; }
  void AndFlags(uint8_t mask) { flags_ &= mask; }

  // --- The buffer ---
  // INKEY-style: "" , one character, or NUL and the scan code.
  std::string ReadKey();
  // INPUT$(1)-style: one character, or nothing when the buffer is empty.
  // An extended key gives NUL now and its scan code at the next call.
  std::optional<char> ReadCharacter();

  // --- Key slots (numbers 15 to 25; anything else is error 5) ---
  // Flags and scan code 0 to 255, else error 5.
  void DefineKey(int slot, int flags, int scan);
  void SetHandler(int slot, std::function<void()> handler);
  void EnableKey(int slot);
  void DisableKey(int slot);   // off; a marked or queued event is dropped
  void HoldKey(int slot);      // stopped: a press is kept until EnableKey

  // --- Delivery at a step boundary ---
  // Marked slots that are on join the event queue, in slot order, each once.
  void QueueMarkedSlots();
  // Takes the next queued event whose slot is on; 0 when there is none.
  int TakeEvent();
  // Around a handler: its slot is held while it runs, then on again unless
  // the handler switched it on, off or held itself.
  void BeginHandler(int slot);
  void EndHandler(int slot);
  // A copy, so that a handler may rebind its own slot while it runs.
  std::function<void()> Handler(int slot) const;

 private:
  enum class SlotState { Off, On, Held };
  struct Slot {
    bool defined = false;
    uint8_t flags = 0;
    uint8_t scan = 0;
    SlotState state = SlotState::Off;
    bool marked = false;
    bool queued = false;
    uint64_t switches = 0;  // EnableKey / DisableKey / HoldKey calls so far
    std::function<void()> handler;
  };
  struct RunningHandler {
    int slot;
    uint64_t switches;  // the slot's switch count when the handler began
  };
  struct BufferEntry {
    uint8_t character;
    uint8_t scan;
  };

  Slot& SlotAt(int slot);
  const Slot& SlotAt(int slot) const;
  void Unqueue(int slot);

  // One make code, from a press or a typematic repeat.
  void Strike(uint8_t scan, bool extended, std::optional<uint8_t> character, bool repeat);
  bool MarkMatchingSlots(uint8_t scan, bool extended);
  uint8_t MatchFlags(bool extended) const;
  void ChangeShiftState(uint8_t scan, bool extended, bool repeat);
  void ReleaseShiftKey(uint8_t scan, bool extended);
  void PutInBuffer(uint8_t scan, bool extended, std::optional<uint8_t> character);

  static size_t KeyIndex(uint8_t scan, bool extended) { return scan + (extended ? 256u : 0u); }
  bool IsHeld(uint8_t scan, bool extended) const { return held_[KeyIndex(scan, extended)]; }

  uint8_t flags_ = kNumLock;
  std::bitset<512> held_;  // keys down, by scan code and extended prefix
  Slot slots_[kLastSlot + 1];
  std::deque<int> queue_;
  std::vector<RunningHandler> running_;
  std::deque<BufferEntry> buffer_;
  std::optional<uint8_t> pending_scan_;

  // Typematic: the last key pressed repeats while it is held.
  bool repeating_ = false;
  uint8_t repeat_scan_ = 0;
  bool repeat_extended_ = false;
  std::optional<uint8_t> repeat_character_;
  Nanos next_repeat_ = kForever;
  Nanos typematic_delay_ = 500 * kMillisecond;
  Nanos typematic_interval_ = kSecond * 10 / 109;
};

}  // namespace orv
