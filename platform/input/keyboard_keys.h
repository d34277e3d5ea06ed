#pragma once
// The keys of today's keyboards as PC keys: one table of every key the
// machine knows, named both by its USB usage (which SDL's scancodes are)
// and by the browser's name for it (KeyboardEvent.code), with the PC scan
// code (set 1) it sends and whether it sends the extended prefix first.
// The player's host and the browser host both look keys up here.

#include <cstdint>
#include <span>
#include <string_view>

namespace orv {

// A key of the PC keyboard: its scan code, and whether the extended
// prefix (0xE0) comes first.
struct PcKey {
  uint8_t scan;
  bool extended;
};

struct KeyboardKey {
  // The usage of the key on the USB keyboard page (0x04 is A, 0x52 Up).
  uint16_t usage;
  // The browser's name of the physical key ("KeyA", "ArrowUp"); empty for
  // a key browsers name as another one.
  std::string_view code;
  PcKey pc;
  // A key of the typing block (letters, digits, punctuation, Space): what
  // it types comes from the host's keyboard layout. The keypad's keys are
  // not among them: the machine's own Num Lock decides what they type.
  bool types_character;
};

// Every key, in the order of their scan codes. Keys a PC keyboard of the
// period has not are absent, and so are F11 and F12: they are the hosts'
// own keys (fullscreen, screenshot) and never reach the program.
std::span<const KeyboardKey> KeyboardKeys();

// The key with that USB usage, or the browser's name; null when the
// machine has no such key.
const KeyboardKey* KeyboardKeyByUsage(int usage);
const KeyboardKey* KeyboardKeyByCode(std::string_view code);

}  // namespace orv
