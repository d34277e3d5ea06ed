// The table of SDL scancodes and the PC scan codes (set 1) of their keys.

#include "platform/sdl/sdl_keymap.h"

#include <array>

#include "platform/input/scan_codes.h"

namespace orv {

namespace {

struct Mapping {
  SDL_Scancode code;
  uint8_t scan;
  bool extended;
};

constexpr Mapping kMap[] = {
    {SDL_SCANCODE_ESCAPE, scan::kEsc, false},
    {SDL_SCANCODE_1, 0x02, false}, {SDL_SCANCODE_2, 0x03, false},
    {SDL_SCANCODE_3, 0x04, false}, {SDL_SCANCODE_4, 0x05, false},
    {SDL_SCANCODE_5, 0x06, false}, {SDL_SCANCODE_6, 0x07, false},
    {SDL_SCANCODE_7, 0x08, false}, {SDL_SCANCODE_8, 0x09, false},
    {SDL_SCANCODE_9, 0x0A, false}, {SDL_SCANCODE_0, 0x0B, false},
    {SDL_SCANCODE_MINUS, 0x0C, false}, {SDL_SCANCODE_EQUALS, 0x0D, false},
    {SDL_SCANCODE_BACKSPACE, scan::kBackspace, false}, {SDL_SCANCODE_TAB, scan::kTab, false},
    {SDL_SCANCODE_Q, 0x10, false}, {SDL_SCANCODE_W, 0x11, false},
    {SDL_SCANCODE_E, 0x12, false}, {SDL_SCANCODE_R, 0x13, false},
    {SDL_SCANCODE_T, 0x14, false}, {SDL_SCANCODE_Y, 0x15, false},
    {SDL_SCANCODE_U, 0x16, false}, {SDL_SCANCODE_I, 0x17, false},
    {SDL_SCANCODE_O, 0x18, false}, {SDL_SCANCODE_P, 0x19, false},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, false}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false},
    {SDL_SCANCODE_RETURN, scan::kEnter, false}, {SDL_SCANCODE_LCTRL, scan::kCtrl, false},
    {SDL_SCANCODE_A, 0x1E, false}, {SDL_SCANCODE_S, 0x1F, false},
    {SDL_SCANCODE_D, 0x20, false}, {SDL_SCANCODE_F, 0x21, false},
    {SDL_SCANCODE_G, 0x22, false}, {SDL_SCANCODE_H, 0x23, false},
    {SDL_SCANCODE_J, 0x24, false}, {SDL_SCANCODE_K, 0x25, false},
    {SDL_SCANCODE_L, 0x26, false}, {SDL_SCANCODE_SEMICOLON, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false}, {SDL_SCANCODE_GRAVE, 0x29, false},
    {SDL_SCANCODE_LSHIFT, scan::kLeftShift, false}, {SDL_SCANCODE_BACKSLASH, 0x2B, false},
    // The key beside Enter on international keyboards sits where the US
    // backslash is and sends its code.
    {SDL_SCANCODE_NONUSHASH, 0x2B, false},
    {SDL_SCANCODE_Z, 0x2C, false}, {SDL_SCANCODE_X, 0x2D, false},
    {SDL_SCANCODE_C, 0x2E, false}, {SDL_SCANCODE_V, 0x2F, false},
    {SDL_SCANCODE_B, 0x30, false}, {SDL_SCANCODE_N, 0x31, false},
    {SDL_SCANCODE_M, 0x32, false}, {SDL_SCANCODE_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, 0x34, false}, {SDL_SCANCODE_SLASH, 0x35, false},
    {SDL_SCANCODE_RSHIFT, scan::kRightShift, false}, {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_LALT, scan::kAlt, false}, {SDL_SCANCODE_SPACE, scan::kSpace, false},
    {SDL_SCANCODE_CAPSLOCK, scan::kCapsLock, false},
    {SDL_SCANCODE_F1, 0x3B, false}, {SDL_SCANCODE_F2, 0x3C, false},
    {SDL_SCANCODE_F3, 0x3D, false}, {SDL_SCANCODE_F4, 0x3E, false},
    {SDL_SCANCODE_F5, 0x3F, false}, {SDL_SCANCODE_F6, 0x40, false},
    {SDL_SCANCODE_F7, 0x41, false}, {SDL_SCANCODE_F8, 0x42, false},
    {SDL_SCANCODE_F9, 0x43, false}, {SDL_SCANCODE_F10, 0x44, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, scan::kNumLock, false},
    {SDL_SCANCODE_SCROLLLOCK, scan::kScrollLock, false},
    // The keypad: the arrows and the rest of the block without the prefix.
    {SDL_SCANCODE_KP_7, 0x47, false}, {SDL_SCANCODE_KP_8, scan::kUp, false},
    {SDL_SCANCODE_KP_9, 0x49, false}, {SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {SDL_SCANCODE_KP_4, scan::kLeft, false}, {SDL_SCANCODE_KP_5, 0x4C, false},
    {SDL_SCANCODE_KP_6, scan::kRight, false}, {SDL_SCANCODE_KP_PLUS, 0x4E, false},
    {SDL_SCANCODE_KP_1, 0x4F, false}, {SDL_SCANCODE_KP_2, scan::kDown, false},
    {SDL_SCANCODE_KP_3, 0x51, false}, {SDL_SCANCODE_KP_0, scan::kInsert, false},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false},
    // The 102nd key, between left Shift and Z.
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
    // Keys of the enhanced keyboard that share a code with an older key and
    // tell themselves apart by the extended prefix.
    {SDL_SCANCODE_KP_ENTER, scan::kEnter, true}, {SDL_SCANCODE_RCTRL, scan::kCtrl, true},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true}, {SDL_SCANCODE_RALT, scan::kAlt, true},
    {SDL_SCANCODE_HOME, 0x47, true}, {SDL_SCANCODE_UP, scan::kUp, true},
    {SDL_SCANCODE_PAGEUP, 0x49, true}, {SDL_SCANCODE_LEFT, scan::kLeft, true},
    {SDL_SCANCODE_RIGHT, scan::kRight, true}, {SDL_SCANCODE_END, 0x4F, true},
    {SDL_SCANCODE_DOWN, scan::kDown, true}, {SDL_SCANCODE_PAGEDOWN, 0x51, true},
    {SDL_SCANCODE_INSERT, scan::kInsert, true}, {SDL_SCANCODE_DELETE, 0x53, true},
    {SDL_SCANCODE_LGUI, 0x5B, true}, {SDL_SCANCODE_RGUI, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, 0x5D, true},
};

// Scancode -> index into kMap + 1 (0: no PC key).
constexpr auto kIndex = [] {
  std::array<uint8_t, SDL_NUM_SCANCODES> index{};
  for (size_t i = 0; i < std::size(kMap); ++i) index[kMap[i].code] = static_cast<uint8_t>(i + 1);
  return index;
}();

}  // namespace

std::optional<PcKey> PcKeyFor(SDL_Scancode code) {
  if (code < 0 || code >= SDL_NUM_SCANCODES || kIndex[code] == 0) return std::nullopt;
  const Mapping& m = kMap[kIndex[code] - 1];
  return PcKey{m.scan, m.extended};
}

bool TypesCharacter(SDL_Scancode code) {
  if ((code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_0) || code == SDL_SCANCODE_SPACE) return true;
  switch (code) {
    case SDL_SCANCODE_MINUS: case SDL_SCANCODE_EQUALS: case SDL_SCANCODE_LEFTBRACKET:
    case SDL_SCANCODE_RIGHTBRACKET: case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH:
    case SDL_SCANCODE_SEMICOLON: case SDL_SCANCODE_APOSTROPHE: case SDL_SCANCODE_GRAVE:
    case SDL_SCANCODE_COMMA: case SDL_SCANCODE_PERIOD: case SDL_SCANCODE_SLASH:
    case SDL_SCANCODE_NONUSBACKSLASH:
      return true;
    default:
      return false;
  }
}

}  // namespace orv
