#pragma once
// Typing on the headless host as a player types.

#include <string>

#include "platform/headless/headless_host.h"

namespace orv {

// Presses `key` at the next wait for a key. The machine takes the case of
// a letter from its own Shift state, so a capital is typed with the left
// Shift held.
inline void PressKey(HeadlessHost& host, const ScriptKey& key) {
  const bool capital = key.character && *key.character >= 'A' && *key.character <= 'Z';
  HostEvent shift;
  shift.scan = 42;
  if (capital) host.EventOnWait(shift);
  host.Press(key);
  shift.kind = HostEvent::Kind::KeyUp;
  if (capital) host.EventOnWait(shift);
}

inline void TypeText(HeadlessHost& host, const std::string& text) {
  for (char c : text) PressKey(host, keys::Char(c));
}

}  // namespace orv
