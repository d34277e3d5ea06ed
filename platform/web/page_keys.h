#pragma once
// The page's keyboard as the machine's key events. The page hands on each
// KeyboardEvent by its names: `code`, the physical key, which the table of
// keyboard keys (shared with the player's host) turns into a PC scan code,
// and `key`, the character it types under the player's layout, which
// becomes the press's character in code page 437. Host-free, so that the
// native build tests it.

#include <string_view>
#include <vector>

#include "platform/core/host.h"

namespace orv {

struct PageKey {
  bool down = true;
  std::string_view code;  // KeyboardEvent.code ("KeyA", "ArrowUp"; empty on some touch keyboards)
  std::string_view key;   // KeyboardEvent.key ("a", "Enter", "Dead")
  // Ctrl or the left Alt is held: the browser types nothing the machine
  // could use, and the machine makes the key's code itself.
  bool chord = false;
};

// Appends the machine's events for a key going down or up; nothing for a
// key the machine has not. A key whose `code` is unknown (a touch screen's
// keyboard sends none) is taken by its `key` when that names a key
// ("Enter", "Backspace", "ArrowLeft").
void TranslatePageKey(const PageKey& key, std::vector<HostEvent>& out);

// Text that a device's keyboard typed without key events of its own (a
// phone's, into the page's text field): each character pressed and
// released on scan code 0, which no key slot is defined on, a capital
// letter with the left Shift held around it (the machine takes the case
// of letters from its Shift). Characters code page 437 lacks are left out.
void AppendTypedText(std::string_view utf8, std::vector<HostEvent>& out);

}  // namespace orv
