#pragma once
// The player's own key map: keys of the host's keyboard that give another
// PC key than their own, or none, and the names by which the settings file
// calls keys.

#include <SDL_scancode.h>

#include <map>
#include <optional>
#include <string_view>

#include "platform/sdl/sdl_keymap.h"

namespace orv {

class KeyBindings {
 public:
  // From now on `key` gives `pc` (none: the key does nothing).
  void Bind(SDL_Scancode key, std::optional<PcKey> pc);

  // The PC key a key of the host gives: its own (sdl_keymap.h) unless it
  // is rebound.
  std::optional<PcKey> PcKeyFor(SDL_Scancode key) const;
  // A rebound key types nothing of the host's layout: the machine makes
  // the character of the PC key it gives, as a US keyboard would.
  bool TypesCharacter(SDL_Scancode key) const;
  // The player bound the key to none: it gives the game nothing at all,
  // not even the character it types on the host's layout.
  bool GivesNothing(SDL_Scancode key) const;

 private:
  std::map<SDL_Scancode, std::optional<PcKey>> rebound_;
};

// A key of the host's keyboard by SDL's name for it ("Left Ctrl", "W",
// "Keypad 8", "F9"), in any case; also "Enter", "Esc", "Ctrl", "Alt",
// "Shift" (the left ones) and the punctuation spelt out where its sign
// cannot stand before "=" in the file ("Equals", "Semicolon", "Minus" ...).
std::optional<SDL_Scancode> HostKeyNamed(std::string_view name);

// A PC key by the name of the key that gives it on a US keyboard, as for
// HostKeyNamed ("Up" is the separate arrow, "Keypad 8" the keypad's).
std::optional<PcKey> PcKeyNamed(std::string_view name);

}  // namespace orv
