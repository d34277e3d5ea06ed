#include "platform/headless/headless_host.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/sound.h"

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
                       static_cast<uint8_t>(c)};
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

HeadlessHost::HeadlessHost(double time_of_day_at_start) : time_of_day_(time_of_day_at_start) {}

void HeadlessHost::Insert(Item item) {
  // Timed items keep time order among the timed ones after them; items for
  // the next wait stay in script order.
  if (item.at) {
    auto it = script_.end();
    while (it != script_.begin()) {
      auto prev = std::prev(it);
      if (!prev->at || *prev->at <= *item.at) break;
      it = prev;
    }
    script_.insert(it, item);
  } else {
    script_.push_back(item);
  }
}

void HeadlessHost::PressAt(Nanos when, const ScriptKey& key, Nanos held) {
  Insert({when, KeyEvent(key, true)});
  Insert({when + held, KeyEvent(key, false)});
}

void HeadlessHost::Press(const ScriptKey& key) {
  Insert({std::nullopt, KeyEvent(key, true)});
  Insert({std::nullopt, KeyEvent(key, false)});
}

void HeadlessHost::Type(const std::string& text) {
  for (char c : text) Press(keys::Char(c));
}

void HeadlessHost::EventAt(Nanos when, const HostEvent& event) { Insert({when, event}); }
void HeadlessHost::EventOnWait(const HostEvent& event) { Insert({std::nullopt, event}); }

bool HeadlessHost::HeadDue() const {
  return !script_.empty() && script_.front().at && *script_.front().at <= now_;
}

void HeadlessHost::Poll(std::vector<HostEvent>& events) {
  while (HeadDue()) {
    events.push_back(script_.front().event);
    script_.pop_front();
  }
}

bool HeadlessHost::Wait(Nanos until, WaitReason reason) {
  if (reason == WaitReason::Pace) {
    now_ = std::max(now_, until);
    return HeadDue();
  }
  if (HeadDue()) return true;
  if (!script_.empty() && !script_.front().at) {
    // Items for the next key wait block the timed ones behind them.
    if (reason != WaitReason::Key) {
      if (until == kForever) throw ScriptEnded();
      now_ = std::max(now_, until);
      return false;
    }
    // The key is pressed now, and released at once.
    script_.front().at = now_;
    if (script_.size() > 1 && !script_[1].at && script_[1].event.kind == HostEvent::Kind::KeyUp &&
        script_[1].event.scan == script_.front().event.scan)
      script_[1].at = now_;
    return true;
  }
  if (script_.empty()) {
    // Nothing will ever arrive: a wait without end can only fail.
    if (until == kForever) throw ScriptEnded();
    now_ = std::max(now_, until);
    return false;
  }
  Nanos next = *script_.front().at;
  if (next <= until) {
    now_ = std::max(now_, next);
    return true;
  }
  if (until == kForever) throw ScriptEnded();
  now_ = std::max(now_, until);
  return false;
}

void HeadlessHost::Present(const Display&) { ++presents_; }

void HeadlessHost::ProgramEnded(const Display&) { ended_ = true; }

void HeadlessHost::AttachSound(SoundQueue& queue) { queue.KeepHistory(true); }

}  // namespace orv
