#pragma once
// What a key press puts into the BIOS keyboard buffer: the character and
// scan code a US keyboard gives under the current shift and lock state.

#include <cstdint>
#include <optional>

#include "platform/input/scan_codes.h"

namespace orv {

// One entry of the keyboard buffer. Character 0 marks an extended key
// (arrows, function keys, Alt+letter ...): the program reads NUL and then
// the scan code.
struct KeyCode {
  uint8_t character;
  uint8_t scan;
};

struct KeyContext {
  uint8_t flags = 0;        // the BIOS shift/lock byte after the key's own change
  bool alt_graph = false;   // only the right Alt is held (AltGr on many layouts)
};

// True for Shift, Ctrl, Alt and the lock keys: alone they type nothing.
bool IsShiftOrLockKey(uint8_t scan, bool extended);

// The buffer entry for a press, or none when the key types nothing. The
// character the host reports is used for the ordinary keys (so the host's
// layout is respected) unless Ctrl or Alt changes the key; the keypad and
// the cursor and function keys always follow the machine's own state.
std::optional<KeyCode> TranslateKey(uint8_t scan, bool extended,
                                    std::optional<uint8_t> host_character,
                                    const KeyContext& context);

}  // namespace orv
