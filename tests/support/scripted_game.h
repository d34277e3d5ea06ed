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

// Two games: the first with moves, shots and a bomb, ended with Esc, its
// score entered as "ACE"; the second with two bombs, its score entered
// with a name of a quote, a backslash, blanks and a letter of code page
// 437 beyond ASCII (e acute, 130); then quit and the credits.
inline void ScriptTwoGames(HeadlessHost& host) {
  host.PressAt(4 * kSecond, keys::Space);  // skips the intro
  host.Press(keys::Enter);                 // play
  host.Press(keys::Space);                 // closes "You have 3 lives"
  host.PressAfter(1500 * kMillisecond, keys::Left, 300 * kMillisecond);
  host.PressAfter(200 * kMillisecond, keys::LeftCtrl);
  host.PressAfter(kSecond, keys::LeftAlt);  // a bomb
  host.PressAfter(2 * kSecond, keys::LeftCtrl);
  host.PressAfter(2 * kSecond, keys::Esc);
  host.Type("ACE");
  host.Press(keys::Enter);
  host.Press(keys::Enter);  // play again
  host.Press(keys::Space);
  host.PressAfter(kSecond, keys::LeftAlt);
  host.PressAfter(3 * kSecond, keys::LeftAlt);
  host.PressAfter(3 * kSecond, keys::Esc);
  host.Type("Q\"\\ ");
  host.Press(ScriptKey{0x12, false, 130});  // the E key, as a keyboard with accents gives it
  host.Type("  ");
  host.Press(keys::Enter);
  host.Press(keys::Up);  // quit
  host.Press(keys::Enter);
  host.Press(keys::Space);  // after the credits
}

}  // namespace orv
