// What each input of a game controller gives: the defaults and the names of inputs.

#include "platform/sdl/pad_bindings.h"

#include "platform/input/keyboard_keys.h"
#include "platform/input/pad_keys.h"
#include "platform/sdl/settings_text.h"

namespace orv {

namespace {

// Maps the names of controller inputs to input numbers and builds the default bindings from them.
// Buttons and axis directions share one numbering, so a single table serves both and its numbers
// index the bindings directly. The defaults are looked up by name in that table, then bound to the
// PC key of the keyboard key they list.
struct NamedInput {
  const char* name;
  PadInput input;
};

// Axis numbers follow the buttons in pairs, negative direction first: Left Stick Down is
// SDL_CONTROLLER_BUTTON_MAX + 2 * 1 + 1. Triggers have only the positive entry.
constexpr NamedInput kNames[] = {
    {"A", PadButton(SDL_CONTROLLER_BUTTON_A)},
    {"B", PadButton(SDL_CONTROLLER_BUTTON_B)},
    {"X", PadButton(SDL_CONTROLLER_BUTTON_X)},
    {"Y", PadButton(SDL_CONTROLLER_BUTTON_Y)},
    {"Back", PadButton(SDL_CONTROLLER_BUTTON_BACK)},
    {"Guide", PadButton(SDL_CONTROLLER_BUTTON_GUIDE)},
    {"Start", PadButton(SDL_CONTROLLER_BUTTON_START)},
    {"Left Stick Press", PadButton(SDL_CONTROLLER_BUTTON_LEFTSTICK)},
    {"Right Stick Press", PadButton(SDL_CONTROLLER_BUTTON_RIGHTSTICK)},
    {"Left Shoulder", PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER)},
    {"Right Shoulder", PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)},
    {"DPad Up", PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP)},
    {"DPad Down", PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN)},
    {"DPad Left", PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT)},
    {"DPad Right", PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)},
    {"Misc", PadButton(SDL_CONTROLLER_BUTTON_MISC1)},
    {"Paddle 1", PadButton(SDL_CONTROLLER_BUTTON_PADDLE1)},
    {"Paddle 2", PadButton(SDL_CONTROLLER_BUTTON_PADDLE2)},
    {"Paddle 3", PadButton(SDL_CONTROLLER_BUTTON_PADDLE3)},
    {"Paddle 4", PadButton(SDL_CONTROLLER_BUTTON_PADDLE4)},
    {"Touchpad", PadButton(SDL_CONTROLLER_BUTTON_TOUCHPAD)},
    {"Left Stick Left", PadAxis(SDL_CONTROLLER_AXIS_LEFTX, false)},
    {"Left Stick Right", PadAxis(SDL_CONTROLLER_AXIS_LEFTX, true)},
    {"Left Stick Up", PadAxis(SDL_CONTROLLER_AXIS_LEFTY, false)},
    {"Left Stick Down", PadAxis(SDL_CONTROLLER_AXIS_LEFTY, true)},
    {"Right Stick Left", PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, false)},
    {"Right Stick Right", PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, true)},
    {"Right Stick Up", PadAxis(SDL_CONTROLLER_AXIS_RIGHTY, false)},
    {"Right Stick Down", PadAxis(SDL_CONTROLLER_AXIS_RIGHTY, true)},
    {"Left Trigger", PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, true)},
    {"Right Trigger", PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, true)},
};

}  // namespace

// The first matching entry wins; an unknown name gives nullopt.
std::optional<PadInput> PadInputNamed(std::string_view name) {
  for (const NamedInput& named : kNames)
    if (SameName(named.name, name)) return named.input;
  return std::nullopt;
}

PadBindings PadBindings::Defaults() {
  PadBindings pad;
  // Both lookups are dereferenced unchecked, so each entry of kPadDefaults must use an input name
  // from kNames and a key code that KeyboardKeyByCode knows. Inputs without an entry stay bound to
  // nothing.
  for (const PadDefault& d : kPadDefaults)
    pad.Bind(*PadInputNamed(d.input), KeyboardKeyByCode(d.key)->pc);
  return pad;
}

}  // namespace orv
