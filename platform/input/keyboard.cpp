// The keyboard: shift and lock byte, typematic repeat, the BIOS buffer and
// the key slots with their event queue.

#include "platform/input/keyboard.h"

#include <algorithm>

#include "platform/core/errors.h"
#include "platform/input/key_translation.h"
#include "platform/input/scan_codes.h"

namespace orv {

namespace {

// Each make code, whether pressed or repeated, goes through Strike, which marks matching key
// slots, updates flags_ and otherwise fills the type-ahead buffer. Marks wait in the slots until
// QueueMarkedSlots moves them to queue_, from which TakeEvent hands out slot numbers. BeginHandler
// and EndHandler go around the handler's run and hold its slot meanwhile. The two readers, ReadKey
// and ReadCharacter, share pending_scan_, so an extended key half read by one is finished by the
// other.
constexpr uint8_t kShiftBits = Keyboard::kLeftShift | Keyboard::kRightShift;

// A slot's flags as presses are compared with them: either Shift bit means
// Shift, and Scroll Lock does not count.
uint8_t NormalizedSlotFlags(uint8_t flags) {
  // Example: 0x11 (Scroll Lock and right Shift) becomes 0x01, then 0x03. MatchFlags builds its
  // byte in the same form, so the two can be compared for equality.
  flags &= static_cast<uint8_t>(~Keyboard::kScrollLock);
  if (flags & kShiftBits) flags |= kShiftBits;
  return flags;
}

}  // namespace

Keyboard::Keyboard() = default;

// ---- Host input ----

void Keyboard::Press(uint8_t scan, bool extended, std::optional<uint8_t> character, Nanos now) {
  const bool already_down = IsHeld(scan, extended);
  // Set before Strike, since PutInBuffer reads held_ to tell the right Alt from the left;
  // already_down has to be read before this.
  held_[KeyIndex(scan, extended)] = true;
  Strike(scan, extended, character, already_down);
  // The newest key takes over the repeat, whichever key was repeating before.
  repeating_ = true;
  repeat_scan_ = scan;
  repeat_extended_ = extended;
  repeat_character_ = character;
  next_repeat_ = now + typematic_delay_;
}

void Keyboard::Release(uint8_t scan, bool extended) {
  // A release without a known press, such as one arriving after ReleaseAll, changes nothing.
  if (!IsHeld(scan, extended)) return;
  held_[KeyIndex(scan, extended)] = false;
  ReleaseShiftKey(scan, extended);
  // Letting go of some other key leaves the current repeat running.
  if (repeating_ && scan == repeat_scan_ && extended == repeat_extended_) {
    repeating_ = false;
    next_repeat_ = kForever;
  }
}

void Keyboard::ReleaseAll() {
  held_.reset();
  flags_ &= static_cast<uint8_t>(~(kShiftBits | kCtrl | kAlt));
  repeating_ = false;
  next_repeat_ = kForever;
}

void Keyboard::Update(Nanos now) {
  // After a long stall only the last few repeats can still change anything
  // (the buffer holds 15 keys, a slot is marked once); skip the rest.
  constexpr int kMaxRepeatsAtOnce = static_cast<int>(kBufferSize) + 1;
  int count = 0;
  while (repeating_ && next_repeat_ <= now) {
    if (++count > kMaxRepeatsAtOnce) {
      // Moves to the first due time after now without losing the rhythm: due at 100, now 350,
      // interval 100 gives 100 + (2 + 1) * 100 = 400.
      next_repeat_ += ((now - next_repeat_) / typematic_interval_ + 1) * typematic_interval_;
      break;
    }
    Strike(repeat_scan_, repeat_extended_, repeat_character_, true);
    next_repeat_ += typematic_interval_;
  }
}

void Keyboard::SetTypematic(Nanos delay, Nanos interval) {
  typematic_delay_ = std::max<Nanos>(delay, 0);
  // The interval must stay above zero: Update divides by it and relies on it to move next_repeat_
  // forward.
  typematic_interval_ = std::max<Nanos>(interval, kMillisecond);
}

void Keyboard::Strike(uint8_t scan, bool extended, std::optional<uint8_t> character,
                      bool repeat) {
  // The order matters: slots are matched with the flags from before this key, while the buffer
  // translation sees them after the change. A key taken by a slot still changes the shift state.
  const bool taken_by_slot = MarkMatchingSlots(scan, extended);
  ChangeShiftState(scan, extended, repeat);
  if (!taken_by_slot) PutInBuffer(scan, extended, character);
}

uint8_t Keyboard::MatchFlags(bool extended) const {
  // Insert is masked out because its bit, 0x80, is also kExtendedFlag; left in, the Insert state
  // would read as an extended prefix.
  uint8_t f = flags_ & (kCtrl | kAlt | kNumLock | kCapsLock);
  if (flags_ & kShiftBits) f |= kShiftBits;
  if (extended) f |= kExtendedFlag;
  return f;
}

bool Keyboard::MarkMatchingSlots(uint8_t scan, bool extended) {
  const uint8_t flags = MatchFlags(extended);
  bool matched = false;
  for (int n = kFirstSlot; n <= kLastSlot; ++n) {
    Slot& s = slots_[n];
    // The whole flag byte must agree, locks included: with Num Lock on, a plain key gives 0x20 and
    // does not match a slot defined with flags 0. There is no early exit, so one press can mark
    // several slots. A held slot also takes the key from the buffer.
    if (!s.defined || s.state == SlotState::Off || s.scan != scan || s.flags != flags) continue;
    s.marked = true;
    matched = true;
  }
  return matched;
}

void Keyboard::ChangeShiftState(uint8_t scan, bool extended, bool repeat) {
  if (!extended && scan == scan::kLeftShift) flags_ |= kLeftShift;
  if (!extended && scan == scan::kRightShift) flags_ |= kRightShift;
  if (scan == scan::kCtrl) flags_ |= kCtrl;
  if (scan == scan::kAlt) flags_ |= kAlt;
  if (repeat) return;  // the locks toggle on a key's first make code only
  if (!extended && scan == scan::kCapsLock) flags_ ^= kCapsLock;
  if (!extended && scan == scan::kNumLock) flags_ ^= kNumLock;
  if (!extended && scan == scan::kScrollLock) flags_ ^= kScrollLock;
  if (scan == scan::kInsert) {
    // The keypad's 0/Ins key is Insert only while it does not type digits.
    const bool keypad_digits = ((flags_ & kNumLock) != 0) != ((flags_ & kShiftBits) != 0);
    // With Num Lock on and no Shift the keypad key types a digit and Insert stays as it is; adding
    // Shift makes both sides true, so Insert toggles.
    if (extended || !keypad_digits) flags_ ^= kInsert;
  }
}

void Keyboard::ReleaseShiftKey(uint8_t scan, bool extended) {
  if (!extended && scan == scan::kLeftShift) flags_ &= static_cast<uint8_t>(~kLeftShift);
  if (!extended && scan == scan::kRightShift) flags_ &= static_cast<uint8_t>(~kRightShift);
  // Left and right Ctrl (and Alt) share one bit: it stays while either is down.
  if (scan == scan::kCtrl && !IsHeld(scan::kCtrl, !extended))
    flags_ &= static_cast<uint8_t>(~kCtrl);
  if (scan == scan::kAlt && !IsHeld(scan::kAlt, !extended))
    flags_ &= static_cast<uint8_t>(~kAlt);
}

void Keyboard::PutInBuffer(uint8_t scan, bool extended, std::optional<uint8_t> character) {
  KeyContext context;
  context.flags = flags_;
  // The flag byte has a single Alt bit, so the side has to come from held_.
  context.alt_graph = IsHeld(scan::kAlt, true) && !IsHeld(scan::kAlt, false);
  std::optional<KeyCode> code = TranslateKey(scan, extended, character, context);
  if (!code || buffer_.size() >= kBufferSize) return;  // a full buffer drops the key
  buffer_.push_back({code->character, code->scan});
}

// ---- The buffer ----

std::string Keyboard::ReadKey() {
  if (pending_scan_) {
    // The scan code of an extended key whose NUL ReadCharacter has given.
    std::string key(1, static_cast<char>(*pending_scan_));
    pending_scan_.reset();
    return key;
  }
  if (buffer_.empty()) return "";
  BufferEntry entry = buffer_.front();
  buffer_.pop_front();
  if (entry.character != 0) return std::string(1, static_cast<char>(entry.character));
  // The braces build a string of two characters; the leading NUL counts as one of them.
  return std::string{'\0', static_cast<char>(entry.scan)};
}

std::optional<char> Keyboard::ReadCharacter() {
  // The owed scan code goes out before the buffer is looked at, so the next key cannot come
  // between the two halves of an extended key.
  if (pending_scan_) {
    char c = static_cast<char>(*pending_scan_);
    pending_scan_.reset();
    return c;
  }
  if (buffer_.empty()) return std::nullopt;
  BufferEntry entry = buffer_.front();
  buffer_.pop_front();
  if (entry.character == 0) pending_scan_ = entry.scan;
  return static_cast<char>(entry.character);
}

// ---- Key slots ----

Keyboard::Slot& Keyboard::SlotAt(int slot) {
  // The slot number is the index into slots_, whose entries below kFirstSlot stay unused.
  if (slot < kFirstSlot || slot > kLastSlot) Fail(kIllegalFunctionCall);
  return slots_[slot];
}

const Keyboard::Slot& Keyboard::SlotAt(int slot) const {
  if (slot < kFirstSlot || slot > kLastSlot) Fail(kIllegalFunctionCall);
  return slots_[slot];
}

void Keyboard::DefineKey(int slot, int flags, int scan) {
  Slot& s = SlotAt(slot);
  if (flags < 0 || flags > 255 || scan < 0 || scan > 255) Fail(kIllegalFunctionCall);
  // Only the key is replaced: state, mark and handler stay, so a slot that is on remains on with
  // its new key.
  s.defined = true;
  s.flags = NormalizedSlotFlags(static_cast<uint8_t>(flags));
  s.scan = static_cast<uint8_t>(scan);
}

void Keyboard::SetHandler(int slot, std::function<void()> handler) {
  SlotAt(slot).handler = std::move(handler);
}

void Keyboard::Unqueue(int slot) {
  // Does no range check of its own; DisableKey and HoldKey have passed the number through SlotAt
  // first.
  queue_.erase(std::remove(queue_.begin(), queue_.end(), slot), queue_.end());
  slots_[slot].queued = false;
}

void Keyboard::EnableKey(int slot) {
  Slot& s = SlotAt(slot);
  s.state = SlotState::On;
  // Counts the call even when the state does not change, so EndHandler notices a handler that
  // holds its already held slot.
  ++s.switches;
}

void Keyboard::DisableKey(int slot) {
  Slot& s = SlotAt(slot);
  s.state = SlotState::Off;
  s.marked = false;
  Unqueue(slot);
  ++s.switches;
}

void Keyboard::HoldKey(int slot) {
  Slot& s = SlotAt(slot);
  s.state = SlotState::Held;
  if (s.queued) {  // a waiting event is kept for EnableKey
    Unqueue(slot);
    s.marked = true;
  }
  ++s.switches;
}

// ---- Delivery ----

void Keyboard::QueueMarkedSlots() {
  for (int n = kFirstSlot; n <= kLastSlot; ++n) {
    Slot& s = slots_[n];
    // A held slot keeps its mark here, and the event is queued once the slot is on again.
    if (!s.marked || s.state != SlotState::On) continue;
    s.marked = false;
    if (s.queued) continue;  // already waiting: presses meanwhile are one event
    s.queued = true;
    queue_.push_back(n);
  }
}

int Keyboard::TakeEvent() {
  while (!queue_.empty()) {
    int n = queue_.front();
    queue_.pop_front();
    slots_[n].queued = false;
    // An entry whose slot is no longer on is dropped and the search goes on. Slot numbers start at
    // 15, so 0 is free to mean none.
    if (slots_[n].state == SlotState::On) return n;
  }
  return 0;
}

void Keyboard::BeginHandler(int slot) {
  Slot& s = SlotAt(slot);
  s.state = SlotState::Held;
  running_.push_back({slot, s.switches});
}

void Keyboard::EndHandler(int slot) {
  Slot& s = SlotAt(slot);
  // Searched from the newest, so that when runs of one slot are nested the innermost ends first.
  auto it = std::find_if(running_.rbegin(), running_.rend(),
                         [slot](const RunningHandler& r) { return r.slot == slot; });
  if (it == running_.rend()) return;
  // Read before the erase below, which ends the life of the entry that it points to.
  const bool switched = s.switches != it->switches;
  // A reverse iterator's base() lies one element further on, so stepping once first makes it name
  // the found entry itself.
  running_.erase(std::next(it).base());
  if (!switched) s.state = SlotState::On;
}

std::function<void()> Keyboard::Handler(int slot) const {
  const Slot& s = SlotAt(slot);
  // Calling an empty std::function throws, so a slot without a handler gives one that does
  // nothing.
  if (!s.handler) return [] {};
  return s.handler;
}

}  // namespace orv
