// The test host: the key script, the virtual clock, the frames presented, and whole runs.

#include "platform/headless/headless_host.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/core/errors.h"
#include "platform/machine/machine.h"
#include "platform/sound/sound.h"

namespace orv {

namespace keys {

ScriptKey Char(char c) {
  // Scan codes of a US keyboard, unshifted and shifted.
  static const char* const rows[] = {
      "1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./",
  };
  static const char* const shifted[] = {
      "!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?",
  };
  static const int first_scan[] = {2, 16, 30, 43};
  if (c == ' ') return Space;
  for (int r = 0; r < 4; ++r) {
    if (const char* p = std::strchr(rows[r], c); p && c)
      return ScriptKey{static_cast<uint8_t>(first_scan[r] + (p - rows[r])), false,
                       static_cast<uint8_t>(c)};
    if (const char* p = std::strchr(shifted[r], c); p && c)
      return ScriptKey{static_cast<uint8_t>(first_scan[r] + (p - shifted[r])), false,
                       static_cast<uint8_t>(c), true};
  }
  // Anything else (code page 437 letters and signs): a key that types it.
  return ScriptKey{0x56, false, static_cast<uint8_t>(c)};
}

}  // namespace keys

namespace {

HostEvent KeyEvent(const ScriptKey& key, bool down) {
  HostEvent e;
  e.kind = down ? HostEvent::Kind::KeyDown : HostEvent::Kind::KeyUp;
  e.scan = key.scan;
  e.extended = key.extended;
  e.has_character = down && key.character.has_value();
  e.character = key.character.value_or(0);
  return e;
}

}  // namespace

std::vector<HostEvent> KeyEvents(const ScriptKey& key, bool down) {
  if (!key.shifted) return {KeyEvent(key, down)};
  const HostEvent shift = KeyEvent(keys::LeftShift, down);
  if (down) return {shift, KeyEvent(key, true)};
  return {KeyEvent(key, false), shift};
}

const char* RunEndName(RunEnd end) {
  switch (end) {
    case RunEnd::ProgramEnd: return "ProgramEnd";
    case RunEnd::ScriptEnded: return "ScriptEnded";
    case RunEnd::TimeLimit: return "TimeLimit";
    case RunEnd::Quit: return "Quit";
    case RunEnd::Returned: return "Returned";
  }
  return "?";
}

HeadlessHost::HeadlessHost(double time_of_day_at_start) : time_of_day_(time_of_day_at_start) {}

// ---- The script ----

void HeadlessHost::Add(Item item) {
  if (item.when == Item::When::At) {
    // Timed items keep time order among the timed ones at the end of the
    // script; they never overtake an item of another kind.
    auto it = script_.end();
    while (it != script_.begin()) {
      auto prev = std::prev(it);
      if (prev->when != Item::When::At || prev->time <= item.time) break;
      it = prev;
    }
    script_.insert(it, item);
  } else {
    script_.push_back(item);
  }
  ResolveHead();
}

// An item timed after the previous one, now at the head: the previous one
// has just happened (or there was none), so its time is known.
void HeadlessHost::ResolveHead() {
  if (!script_.empty() && script_.front().when == Item::When::After) {
    script_.front().when = Item::When::At;
    script_.front().time = now_ + script_.front().time;
  }
}

void HeadlessHost::AddKey(Item::When when, Nanos time, const ScriptKey& key, bool down) {
  for (const HostEvent& event : KeyEvents(key, down)) {
    Add({when, time, event});
    if (when != Item::When::At) when = Item::When::After, time = 0;
  }
}

void HeadlessHost::PressAt(Nanos when, const ScriptKey& key, Nanos held) {
  KeyDownAt(when, key);
  KeyUpAt(when + held, key);
}

void HeadlessHost::KeyDownAt(Nanos when, const ScriptKey& key) {
  AddKey(Item::When::At, when, key, true);
}

void HeadlessHost::KeyUpAt(Nanos when, const ScriptKey& key) {
  AddKey(Item::When::At, when, key, false);
}

void HeadlessHost::Press(const ScriptKey& key) {
  AddKey(Item::When::OnKeyWait, 0, key, true);
  AddKey(Item::When::After, 0, key, false);
}

void HeadlessHost::PressAfter(Nanos delay, const ScriptKey& key, Nanos held) {
  AddKey(Item::When::After, delay, key, true);
  AddKey(Item::When::After, held, key, false);
}

void HeadlessHost::Type(const std::string& text) {
  for (char c : text) Press(keys::Char(c));
}

void HeadlessHost::EventAt(Nanos when, const HostEvent& event) {
  Add({Item::When::At, when, event});
}
void HeadlessHost::EventAfter(Nanos delay, const HostEvent& event) {
  Add({Item::When::After, delay, event});
}

bool HeadlessHost::HeadDue() const {
  return !script_.empty() && script_.front().when == Item::When::At && script_.front().time <= now_;
}

void HeadlessHost::Deliver(std::vector<HostEvent>& events) {
  while (HeadDue()) {
    events.push_back(script_.front().event);
    script_.pop_front();
    ResolveHead();
  }
}

// ---- Host ----

void HeadlessHost::AdvanceTo(Nanos t) {
  if (t > limit_) {
    now_ = std::max(now_, limit_);
    throw TimeLimitReached();
  }
  now_ = std::max(now_, t);
}

void HeadlessHost::Poll(std::vector<HostEvent>& events) { Deliver(events); }

bool HeadlessHost::Wait(Nanos until, WaitReason reason) {
  if (reason == WaitReason::Pace) {
    AdvanceTo(until);
    return HeadDue();
  }
  if (HeadDue()) return true;
  if (!script_.empty() && script_.front().when == Item::When::OnKeyWait) {
    if (reason == WaitReason::Key) {
      // This is the wait for a key the item stands for: it happens now.
      script_.front().when = Item::When::At;
      script_.front().time = now_;
      return true;
    }
    // It blocks the items behind it until the program waits for a key.
    if (until == kForever) throw ScriptEnded();
    AdvanceTo(until);
    return false;
  }
  if (script_.empty() && until == kForever) throw ScriptEnded();
  if (!script_.empty() && script_.front().time <= until) {
    AdvanceTo(script_.front().time);
    return true;
  }
  AdvanceTo(until);
  return false;
}

void HeadlessHost::Present(const Display& display) {
  ++presents_;
  last_presented_ = display;
  if (recording_) frames_.push_back({now_, display});
}

void HeadlessHost::ProgramEnded(const Display& display) { final_screen_ = display; }

void HeadlessHost::AttachSound(SoundQueue& queue) { queue.KeepHistory(true); }

// ---- Running ----

RunEnd HeadlessHost::Run(Machine& machine, const std::function<void()>& body, Nanos limit) {
  struct LimitScope {
    Nanos& limit;
    Nanos old;
    ~LimitScope() { limit = old; }
  } scope{limit_, limit_};
  limit_ = limit;
  RunEnd end = RunEnd::Returned;
  try {
    body();
  } catch (const ProgramEnd&) {
    ProgramEnded(machine.display());
    end = RunEnd::ProgramEnd;
  } catch (const ScriptEnded&) {
    end = RunEnd::ScriptEnded;
  } catch (const TimeLimitReached&) {
    end = RunEnd::TimeLimit;
  } catch (const HostQuit&) {
    end = RunEnd::Quit;
  }
  return end;
}

}  // namespace orv
