#pragma once
// Scan codes of the PC keyboard (set 1) for the keys that the machine and
// the program name: the key slots' keys, the shift and lock keys, the
// arrows, and the keys a replay is watched with. The cursor block sends
// the arrows' codes after the extended prefix; the keypad sends the same
// codes without it. The keyboard, the
// key translation, the key slots the program defines, the hosts' key maps
// and the tests' scripted keys all take them from here.

#include <cstdint>

namespace orv::scan {

inline constexpr uint8_t kEsc = 1, kBackspace = 14, kTab = 15, kEnter = 28, kCtrl = 29,
                         kLeftShift = 42, kRightShift = 54, kAlt = 56, kSpace = 57,
                         kCapsLock = 58, kNumLock = 69, kScrollLock = 70, kInsert = 82;

inline constexpr uint8_t kUp = 72, kLeft = 75, kRight = 77, kDown = 80;

// The digits of the main block, and P.
inline constexpr uint8_t kDigit1 = 2, kDigit2 = 3, kDigit4 = 5, kP = 25;

}  // namespace orv::scan
