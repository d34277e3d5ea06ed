// The table of keyboard keys: USB usage, browser name, PC scan code.

#include "platform/input/keyboard_keys.h"

#include <array>

#include "platform/input/scan_codes.h"

namespace orv {

namespace {

// Keeps every known key in one constant table and finds entries in it by USB usage or by browser
// name. A lookup by usage goes through kByUsage, an index computed from the table at compile time,
// while a lookup by name walks the table itself. The results point into that static table, so they
// stay valid for the whole run and callers neither free nor change them.
constexpr bool kTypes = true, kNot = false;
// Given as the last argument of Key; entries that leave it out send their scan code without the
// prefix.
constexpr bool kExtended = true;

// Packs the scan code and prefix into the PcKey member. It has to be constexpr, because kByUsage
// reads the finished table during compilation.
constexpr KeyboardKey Key(uint16_t usage, std::string_view code, uint8_t scan, bool types,
                          bool extended = false) {
  return KeyboardKey{usage, code, PcKey{scan, extended}, types};
}

// A new entry needs a usage below 256, the size of kByUsage, and one not used yet: with a
// duplicate, the later entry would win the lookup by usage. Scan codes may repeat, as 0x2B does
// for usages 0x31 and 0x32, so a PC key does not always lead back to a single entry. Callers of
// KeyboardKeys see the entries in the order written here.
constexpr KeyboardKey kKeys[] = {
    Key(0x29, "Escape", scan::kEsc, kNot),
    Key(0x1E, "Digit1", 0x02, kTypes), Key(0x1F, "Digit2", 0x03, kTypes),
    Key(0x20, "Digit3", 0x04, kTypes), Key(0x21, "Digit4", 0x05, kTypes),
    Key(0x22, "Digit5", 0x06, kTypes), Key(0x23, "Digit6", 0x07, kTypes),
    Key(0x24, "Digit7", 0x08, kTypes), Key(0x25, "Digit8", 0x09, kTypes),
    Key(0x26, "Digit9", 0x0A, kTypes), Key(0x27, "Digit0", 0x0B, kTypes),
    Key(0x2D, "Minus", 0x0C, kTypes), Key(0x2E, "Equal", 0x0D, kTypes),
    Key(0x2A, "Backspace", scan::kBackspace, kNot), Key(0x2B, "Tab", scan::kTab, kNot),
    Key(0x14, "KeyQ", 0x10, kTypes), Key(0x1A, "KeyW", 0x11, kTypes),
    Key(0x08, "KeyE", 0x12, kTypes), Key(0x15, "KeyR", 0x13, kTypes),
    Key(0x17, "KeyT", 0x14, kTypes), Key(0x1C, "KeyY", 0x15, kTypes),
    Key(0x18, "KeyU", 0x16, kTypes), Key(0x0C, "KeyI", 0x17, kTypes),
    Key(0x12, "KeyO", 0x18, kTypes), Key(0x13, "KeyP", 0x19, kTypes),
    Key(0x2F, "BracketLeft", 0x1A, kTypes), Key(0x30, "BracketRight", 0x1B, kTypes),
    Key(0x28, "Enter", scan::kEnter, kNot), Key(0xE0, "ControlLeft", scan::kCtrl, kNot),
    Key(0x04, "KeyA", 0x1E, kTypes), Key(0x16, "KeyS", 0x1F, kTypes),
    Key(0x07, "KeyD", 0x20, kTypes), Key(0x09, "KeyF", 0x21, kTypes),
    Key(0x0A, "KeyG", 0x22, kTypes), Key(0x0B, "KeyH", 0x23, kTypes),
    Key(0x0D, "KeyJ", 0x24, kTypes), Key(0x0E, "KeyK", 0x25, kTypes),
    Key(0x0F, "KeyL", 0x26, kTypes), Key(0x33, "Semicolon", 0x27, kTypes),
    Key(0x34, "Quote", 0x28, kTypes), Key(0x35, "Backquote", 0x29, kTypes),
    Key(0xE1, "ShiftLeft", scan::kLeftShift, kNot), Key(0x31, "Backslash", 0x2B, kTypes),
    // The key beside Enter on international keyboards sits where the US
    // backslash is and sends its code; browsers call it Backslash too.
    Key(0x32, "", 0x2B, kTypes),
    Key(0x1D, "KeyZ", 0x2C, kTypes), Key(0x1B, "KeyX", 0x2D, kTypes),
    Key(0x06, "KeyC", 0x2E, kTypes), Key(0x19, "KeyV", 0x2F, kTypes),
    Key(0x05, "KeyB", 0x30, kTypes), Key(0x11, "KeyN", 0x31, kTypes),
    Key(0x10, "KeyM", 0x32, kTypes), Key(0x36, "Comma", 0x33, kTypes),
    Key(0x37, "Period", 0x34, kTypes), Key(0x38, "Slash", 0x35, kTypes),
    Key(0xE5, "ShiftRight", scan::kRightShift, kNot), Key(0x55, "NumpadMultiply", 0x37, kNot),
    Key(0xE2, "AltLeft", scan::kAlt, kNot), Key(0x2C, "Space", scan::kSpace, kTypes),
    Key(0x39, "CapsLock", scan::kCapsLock, kNot),
    Key(0x3A, "F1", 0x3B, kNot), Key(0x3B, "F2", 0x3C, kNot), Key(0x3C, "F3", 0x3D, kNot),
    Key(0x3D, "F4", 0x3E, kNot), Key(0x3E, "F5", 0x3F, kNot), Key(0x3F, "F6", 0x40, kNot),
    Key(0x40, "F7", 0x41, kNot), Key(0x41, "F8", 0x42, kNot), Key(0x42, "F9", 0x43, kNot),
    Key(0x43, "F10", 0x44, kNot),
    Key(0x53, "NumLock", scan::kNumLock, kNot), Key(0x47, "ScrollLock", scan::kScrollLock, kNot),
    // The keypad: the arrows and the rest of the block without the prefix.
    Key(0x5F, "Numpad7", 0x47, kNot), Key(0x60, "Numpad8", scan::kUp, kNot),
    Key(0x61, "Numpad9", 0x49, kNot), Key(0x56, "NumpadSubtract", 0x4A, kNot),
    Key(0x5C, "Numpad4", scan::kLeft, kNot), Key(0x5D, "Numpad5", 0x4C, kNot),
    Key(0x5E, "Numpad6", scan::kRight, kNot), Key(0x57, "NumpadAdd", 0x4E, kNot),
    Key(0x59, "Numpad1", 0x4F, kNot), Key(0x5A, "Numpad2", scan::kDown, kNot),
    Key(0x5B, "Numpad3", 0x51, kNot), Key(0x62, "Numpad0", scan::kInsert, kNot),
    Key(0x63, "NumpadDecimal", 0x53, kNot),
    // The 102nd key, between left Shift and Z.
    Key(0x64, "IntlBackslash", 0x56, kTypes),
    // Keys of the enhanced keyboard that share a code with an older key and
    // tell themselves apart by the extended prefix.
    Key(0x58, "NumpadEnter", scan::kEnter, kNot, kExtended),
    Key(0xE4, "ControlRight", scan::kCtrl, kNot, kExtended),
    Key(0x54, "NumpadDivide", 0x35, kNot, kExtended),
    Key(0xE6, "AltRight", scan::kAlt, kNot, kExtended),
    Key(0x4A, "Home", 0x47, kNot, kExtended), Key(0x52, "ArrowUp", scan::kUp, kNot, kExtended),
    Key(0x4B, "PageUp", 0x49, kNot, kExtended),
    Key(0x50, "ArrowLeft", scan::kLeft, kNot, kExtended),
    Key(0x4F, "ArrowRight", scan::kRight, kNot, kExtended),
    Key(0x4D, "End", 0x4F, kNot, kExtended),
    Key(0x51, "ArrowDown", scan::kDown, kNot, kExtended),
    Key(0x4E, "PageDown", 0x51, kNot, kExtended),
    Key(0x49, "Insert", scan::kInsert, kNot, kExtended),
    Key(0x4C, "Delete", 0x53, kNot, kExtended),
    Key(0xE3, "MetaLeft", 0x5B, kNot, kExtended), Key(0xE7, "MetaRight", 0x5C, kNot, kExtended),
    Key(0x65, "ContextMenu", 0x5D, kNot, kExtended),
};

// Usage -> index into kKeys + 1 (0: no such key).
constexpr auto kByUsage = [] {
  // The braces zero every element, so usages that the table does not list read as 0, no key.
  std::array<uint8_t, 256> index{};
  // Positions are stored one higher to keep 0 free: Escape, at position 0, is stored as 1 under
  // usage 0x29. A uint8_t element therefore has room for 255 keys at most.
  for (size_t i = 0; i < std::size(kKeys); ++i)
    index[kKeys[i].usage] = static_cast<uint8_t>(i + 1);
  return index;
}();

}  // namespace

// The span is a view of the static array; nothing is copied.
std::span<const KeyboardKey> KeyboardKeys() { return kKeys; }

const KeyboardKey* KeyboardKeyByUsage(int usage) {
  // The range tests come first so that kByUsage is read only with a valid index. The parameter is
  // an int, so a host may pass a code outside the table, such as -1 or 300, and gets null.
  if (usage < 0 || usage >= static_cast<int>(kByUsage.size()) || kByUsage[usage] == 0) return nullptr;
  // Undoes the offset of one: usage 0x1E holds 2, which leads to kKeys[1], Digit1.
  return &kKeys[kByUsage[usage] - 1];
}

const KeyboardKey* KeyboardKeyByCode(std::string_view code) {
  // An entry may have an empty name when browsers call its key by another one's name. Without this
  // test an empty code would match such an entry; it can be found by usage only.
  if (code.empty()) return nullptr;
  // The comparison is exact, including upper and lower case, and the first match wins. The cost
  // grows with the table, unlike the lookup by usage.
  for (const KeyboardKey& key : kKeys)
    if (key.code == code) return &key;
  return nullptr;
}

}  // namespace orv
