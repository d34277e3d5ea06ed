#pragma once
// Scripts of whole runs of the program on the headless host.

#include <string>

#include "platform/headless/headless_host.h"

namespace orv {

// The intro skipped, a game started and ended at once with Esc, `name`
// entered into the hall of fame (a score of 0 takes place 1 in a blank
// one), then quit; a key after the credits.
inline void ScriptAGameWithAName(HeadlessHost& host, const std::string& name) {
  host.PressAt(4 * kSecond, keys::Space);  // skips the intro
  host.Press(keys::Enter);                 // play
  host.Press(keys::Space);                 // closes "You have 3 lives"
  host.PressAfter(5 * kSecond, keys::Esc);
  host.Type(name);
  host.Press(keys::Enter);
  host.Press(keys::Up);  // quit
  host.Press(keys::Enter);
  host.Press(keys::Space);  // after the credits
}

// The intro skipped and quit chosen at once; a key after the credits.
inline void ScriptQuitAtOnce(HeadlessHost& host) {
  host.PressAt(4 * kSecond, keys::Space);
  host.Press(keys::Up);
  host.Press(keys::Enter);
  host.Press(keys::Space);
}

}  // namespace orv
