// The player's key map: host keys bound to other PC keys, and the names of keys.

#include "platform/sdl/key_bindings.h"

#include <SDL_keyboard.h>
#include <SDL_stdinc.h>

#include <string>

#include "platform/sdl/settings_text.h"

namespace orv {

namespace {

// Keeps the player's rebindings over the default key map and turns key names into keys. A lookup
// tries the rebindings first and falls back to the defaults of sdl_keymap.h. An entry that holds
// no PC key differs from a missing entry: the first silences the key, the second leaves it as it
// was. Names go through the aliases here, then through SDL's own names.
struct Alias {
  const char* name;
  SDL_Scancode code;
};

constexpr Alias kAliases[] = {
    {"Enter", SDL_SCANCODE_RETURN},        {"Esc", SDL_SCANCODE_ESCAPE},
    {"Ctrl", SDL_SCANCODE_LCTRL},          {"Alt", SDL_SCANCODE_LALT},
    {"Shift", SDL_SCANCODE_LSHIFT},        {"Equals", SDL_SCANCODE_EQUALS},
    {"Minus", SDL_SCANCODE_MINUS},         {"Semicolon", SDL_SCANCODE_SEMICOLON},
    {"Colon", SDL_SCANCODE_SEMICOLON},     {"Apostrophe", SDL_SCANCODE_APOSTROPHE},
    {"Comma", SDL_SCANCODE_COMMA},         {"Period", SDL_SCANCODE_PERIOD},
    {"Slash", SDL_SCANCODE_SLASH},         {"Backslash", SDL_SCANCODE_BACKSLASH},
    {"Grave", SDL_SCANCODE_GRAVE},         {"Left Bracket", SDL_SCANCODE_LEFTBRACKET},
    {"Right Bracket", SDL_SCANCODE_RIGHTBRACKET},
};

}  // namespace

void KeyBindings::Bind(SDL_Scancode key, std::optional<PcKey> pc) { rebound_[key] = pc; }

// The orv:: prefix reaches the free function of the same name, which this method hides.
std::optional<PcKey> KeyBindings::PcKeyFor(SDL_Scancode key) const {
  const auto it = rebound_.find(key);
  return it == rebound_.end() ? orv::PcKeyFor(key) : it->second;
}

bool KeyBindings::TypesCharacter(SDL_Scancode key) const {
  return !rebound_.contains(key) && orv::TypesCharacter(key);
}

bool KeyBindings::GivesNothing(SDL_Scancode key) const {
  const auto it = rebound_.find(key);
  return it != rebound_.end() && !it->second;
}

std::optional<SDL_Scancode> HostKeyNamed(std::string_view name) {
  // SDL needs a terminated string, which a string_view does not promise.
  const std::string text(name);
  if (text.empty()) return std::nullopt;
  for (const Alias& alias : kAliases)
    if (SameName(alias.name, text)) return alias.code;
  const SDL_Scancode code = SDL_GetScancodeFromName(text.c_str());
  if (code == SDL_SCANCODE_UNKNOWN) return std::nullopt;
  return code;
}

std::optional<PcKey> PcKeyNamed(std::string_view name) {
  const std::optional<SDL_Scancode> code = HostKeyNamed(name);
  // Uses the default map, so a name means the same PC key whatever the player has rebound.
  return code ? orv::PcKeyFor(*code) : std::nullopt;
}

}  // namespace orv
