// SDL's scancodes looked up in the table of keyboard keys: they are the
// keys' USB usages.

#include "platform/sdl/sdl_keymap.h"

namespace orv {

static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_ESCAPE == 0x29 && SDL_SCANCODE_UP == 0x52 &&
                  SDL_SCANCODE_NONUSBACKSLASH == 0x64 && SDL_SCANCODE_LCTRL == 0xE0 &&
                  SDL_SCANCODE_RGUI == 0xE7,
              "SDL's scancodes are the USB usages of the keys");

std::optional<PcKey> PcKeyFor(SDL_Scancode code) {
  const KeyboardKey* key = KeyboardKeyByUsage(code);
  if (!key) return std::nullopt;
  return key->pc;
}

bool TypesCharacter(SDL_Scancode code) {
  const KeyboardKey* key = KeyboardKeyByUsage(code);
  return key && key->types_character;
}

}  // namespace orv
