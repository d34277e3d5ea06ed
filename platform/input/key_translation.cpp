// The BIOS translation of scan codes into buffer entries, for a US keyboard.

#include "platform/input/key_translation.h"

#include <array>

namespace orv {

namespace {

constexpr uint8_t kShiftBits = 0x03, kCtrlBit = 0x04, kAltBit = 0x08, kNumLockBit = 0x20,
                  kCapsLockBit = 0x40;

// Characters of the main block, indexed by scan code, unshifted and shifted.
// 0: the key types nothing there (Ctrl, Shift, Alt; Shift+Tab is extended).
constexpr char kPlain[] =
    "\0\x1b" "1234567890-=" "\b\t" "qwertyuiop[]" "\r\0" "asdfghjkl;'`" "\0\\" "zxcvbnm,./"
    "\0*\0 ";
constexpr char kShifted[] =
    "\0\x1b" "!@#$%^&*()_+" "\b\0" "QWERTYUIOP{}" "\r\0" "ASDFGHJKL:\"~" "\0|" "ZXCVBNM<>?"
    "\0*\0 ";
static_assert(sizeof kPlain == 59 && sizeof kShifted == 59);
constexpr uint8_t kLastMainKey = 57;
constexpr uint8_t kIsoKey = 86;  // the extra key left of Z on 102-key boards

constexpr uint8_t kFirstKeypad = 71, kLastKeypad = 83;
constexpr uint8_t kKeypadMinus = 74, kKeypadCentre = 76, kKeypadPlus = 78, kKeypadStar = 55;
constexpr char kKeypadDigits[] = "789-456+1230.";
// Ctrl with Home, Up, PgUp, -, Left, centre, Right, +, End, Down, PgDn, Ins, Del.
constexpr uint8_t kCtrlCursor[] = {119, 141, 132, 0, 115, 143, 116, 0, 117, 145, 118, 146, 147};
// The grey cursor keys with Alt give their scan code + 80 (151 to 163).
constexpr uint8_t kAltCursorOffset = 80;

constexpr uint8_t kF1 = 59, kF10 = 68, kF11 = 87, kF12 = 88;

KeyCode Extended(uint8_t code) { return KeyCode{0, code}; }
KeyCode Character(uint8_t c, uint8_t scan) { return KeyCode{c, scan}; }

bool Shifted(uint8_t flags) { return (flags & kShiftBits) != 0; }

bool IsLetterKey(uint8_t scan) {
  return scan <= kLastMainKey && kPlain[scan] >= 'a' && kPlain[scan] <= 'z';
}

std::optional<KeyCode> FunctionKey(uint8_t scan, uint8_t flags) {
  const bool low = scan <= kF10;
  const int index = low ? scan - kF1 : scan - kF11;
  int code;
  if (flags & kAltBit) code = low ? 104 + index : 139 + index;
  else if (flags & kCtrlBit) code = low ? 94 + index : 137 + index;
  else if (Shifted(flags)) code = low ? 84 + index : 135 + index;
  else code = low ? scan : 133 + index;
  return Extended(static_cast<uint8_t>(code));
}

// The keypad's 7 to . keys: digits with Num Lock (Shift inverts it), else
// the cursor keys. Minus and plus always type their character.
std::optional<KeyCode> KeypadKey(uint8_t scan, uint8_t flags) {
  const int index = scan - kFirstKeypad;
  if (scan == kKeypadMinus || scan == kKeypadPlus) {
    if (flags & kAltBit) return std::nullopt;
    return Character(static_cast<uint8_t>(kKeypadDigits[index]), scan);
  }
  if (flags & kAltBit) return std::nullopt;  // Alt + digits composes codes; not emulated
  if (flags & kCtrlBit) return Extended(kCtrlCursor[index]);
  if (((flags & kNumLockBit) != 0) != Shifted(flags))
    return Character(static_cast<uint8_t>(kKeypadDigits[index]), scan);
  if (scan == kKeypadCentre) return std::nullopt;
  return Extended(scan);
}

// The separate cursor block (Home, arrows, PgUp, End, PgDn, Ins, Del).
std::optional<KeyCode> CursorKey(uint8_t scan, uint8_t flags) {
  const int index = scan - kFirstKeypad;
  if (flags & kAltBit) return Extended(static_cast<uint8_t>(scan + kAltCursorOffset));
  if (flags & kCtrlBit) return Extended(kCtrlCursor[index]);
  return Extended(scan);
}

std::optional<KeyCode> AltKey(uint8_t scan) {
  if (IsLetterKey(scan)) return Extended(scan);
  if (scan >= 2 && scan <= 13) return Extended(static_cast<uint8_t>(scan + 118));  // 120 to 131
  if (scan == scan::kSpace) return Character(' ', scan);
  return std::nullopt;
}

std::optional<KeyCode> CtrlKey(uint8_t scan) {
  if (IsLetterKey(scan)) return Character(static_cast<uint8_t>(kPlain[scan] - 'a' + 1), scan);
  switch (scan) {
    case scan::kEsc: return Character(27, scan);
    case 3: return Extended(3);  // Ctrl+2 is NUL
    case 7: return Character(30, scan);   // Ctrl+6
    case 12: return Character(31, scan);  // Ctrl+-
    case scan::kBackspace: return Character(127, scan);
    case scan::kTab: return Extended(148);
    case 26: return Character(27, scan);  // Ctrl+[
    case 27: return Character(29, scan);  // Ctrl+]
    case scan::kEnter: return Character(10, scan);
    case 43: return Character(28, scan);  // Ctrl+backslash
    case scan::kSpace: return Character(' ', scan);
    default: return std::nullopt;
  }
}

// Letters take their case from the machine's Shift and Caps Lock, whatever
// the host's own Caps Lock says.
uint8_t MachineCase(uint8_t c, uint8_t flags) {
  const bool upper = Shifted(flags) != ((flags & kCapsLockBit) != 0);
  if (c >= 'a' && c <= 'z' && upper) return static_cast<uint8_t>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z' && !upper) return static_cast<uint8_t>(c - 'A' + 'a');
  return c;
}

std::optional<KeyCode> UsKey(uint8_t scan, uint8_t flags) {
  if (scan == scan::kTab && Shifted(flags)) return Extended(15);
  char c = 0;
  if (scan <= kLastMainKey) c = Shifted(flags) ? kShifted[scan] : kPlain[scan];
  else if (scan == kIsoKey) c = Shifted(flags) ? '|' : '\\';
  if (c == 0) return std::nullopt;
  if (IsLetterKey(scan)) c = static_cast<char>(MachineCase(static_cast<uint8_t>(c), flags));
  return Character(static_cast<uint8_t>(c), scan);
}

}  // namespace

bool IsShiftOrLockKey(uint8_t scan, bool extended) {
  if (extended) return scan == scan::kCtrl || scan == scan::kAlt || scan == scan::kLeftShift ||
                       scan == scan::kRightShift;
  return scan == scan::kCtrl || scan == scan::kAlt || scan == scan::kLeftShift ||
         scan == scan::kRightShift || scan == scan::kCapsLock || scan == scan::kNumLock ||
         scan == scan::kScrollLock;
}

std::optional<KeyCode> TranslateKey(uint8_t scan, bool extended,
                                    std::optional<uint8_t> host_character,
                                    const KeyContext& context) {
  const uint8_t flags = context.flags;
  const uint8_t host = host_character.value_or(0);  // 0: the host reports none
  if (IsShiftOrLockKey(scan, extended)) return std::nullopt;

  if (scan == kKeypadStar && !extended) {
    if (flags & (kAltBit | kCtrlBit)) return std::nullopt;
    return Character('*', scan);
  }
  if (scan >= kFirstKeypad && scan <= kLastKeypad) {
    if (!extended) return KeypadKey(scan, flags);
    if (scan == kKeypadMinus || scan == kKeypadCentre || scan == kKeypadPlus) return std::nullopt;
    return CursorKey(scan, flags);
  }
  if ((scan >= kF1 && scan <= kF10) || scan == kF11 || scan == kF12) {
    if (extended) return std::nullopt;
    return FunctionKey(scan, flags);
  }
  if (extended) {
    if (scan == scan::kEnter) {  // keypad Enter
      if (flags & kAltBit) return std::nullopt;
      return Character((flags & kCtrlBit) ? 10 : 13, scan);
    }
    if (scan == 53) {  // keypad slash
      if (flags & (kAltBit | kCtrlBit)) return std::nullopt;
      return Character('/', scan);
    }
    if (host != 0) return Character(host, scan);
    return std::nullopt;
  }

  if (flags & kAltBit) {
    if (context.alt_graph && host != 0) return Character(host, scan);
    return AltKey(scan);
  }
  if (flags & kCtrlBit) return CtrlKey(scan);
  if (host != 0) return Character(MachineCase(host, flags), scan);
  return UsKey(scan, flags);
}

}  // namespace orv
