// Game controllers' inputs pressed, pushed and released as PC keys.

#include "platform/input/pad_keys.h"

namespace orv {

namespace {

// Turns controller inputs into key events appended to the caller's vector. held_ remembers the key
// each input pressed and holders_ counts the inputs on each key, so only the first press and the
// last release make an event. Push goes through Set, and both Set and Unplug let go through
// Release.
HostEvent KeyEvent(bool down, const PcKey& key) {
  HostEvent e;
  e.kind = down ? HostEvent::Kind::KeyDown : HostEvent::Kind::KeyUp;
  e.scan = key.scan;
  e.extended = key.extended;
  return e;
}

}  // namespace

void PadKeys::Set(int pad, int input, std::optional<PcKey> key, bool down,
                  std::vector<HostEvent>& out) {
  const auto it = held_.find({pad, input});
  if (!down) {
    // Releases the key stored at the press, not the argument, so a binding changed meanwhile
    // leaves no key down.
    if (it != held_.end()) Release(it, out);
    return;
  }
  if (it != held_.end() || !key) return;
  held_.emplace(std::pair{pad, input}, *key);
  if (holders_[{key->scan, key->extended}]++ == 0) out.push_back(KeyEvent(true, *key));
}

void PadKeys::Push(int pad, int input, std::optional<PcKey> key, double push,
                   std::vector<HostEvent>& out) {
  if (!Held(pad, input) && push >= kPushedAt) Set(pad, input, key, true, out);
  else if (Held(pad, input) && push < kBackBelow) Set(pad, input, key, false, out);
}

void PadKeys::Unplug(int pad, std::vector<HostEvent>& out) {
  // The iterator steps on before Release erases its entry, which would invalidate it.
  for (auto it = held_.lower_bound({pad, 0}); it != held_.end() && it->first.first == pad;)
    Release(it++, out);
}

void PadKeys::ReleaseAll() {
  held_.clear();
  holders_.clear();
}

void PadKeys::Release(std::map<std::pair<int, int>, PcKey>::iterator it, std::vector<HostEvent>& out) {
  const PcKey key = it->second;
  held_.erase(it);
  int& holders = holders_[{key.scan, key.extended}];
  if (holders > 0 && --holders == 0) out.push_back(KeyEvent(false, key));
}

}  // namespace orv
