#pragma once
// The keyboard as the machine sees it: SDL's scancodes (the physical key,
// whatever the layout) as PC scan codes of set 1, with the extended prefix
// the key sends first on a PC keyboard, from the table of keyboard keys
// that every host shares.

#include <SDL_scancode.h>

#include <optional>

#include "platform/input/keyboard_keys.h"

namespace orv {

// None for keys a PC keyboard of the period has not (and for F11 and F12,
// which are the window's own keys and never reach the program).
std::optional<PcKey> PcKeyFor(SDL_Scancode code);

// Keys of the typing block (letters, digits, punctuation, Space) whose
// character comes from the host's text input, so that the keyboard layout
// is respected. Keypad keys are not among them: the machine's own Num Lock
// decides what they type.
bool TypesCharacter(SDL_Scancode code);

}  // namespace orv
