// What each input of a game controller gives: the defaults and the names of inputs.

#include "platform/sdl/pad_bindings.h"

#include "platform/sdl/setting_names.h"

namespace orv {

namespace {

struct NamedInput {
  const char* name;
  PadInput input;
};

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

PcKey KeyOf(SDL_Scancode code) { return *PcKeyFor(code); }

}  // namespace

std::optional<PadInput> PadInputNamed(std::string_view name) {
  for (const NamedInput& named : kNames)
    if (SameName(named.name, name)) return named.input;
  return std::nullopt;
}

PadBindings PadBindings::Defaults() {
  PadBindings pad;
  const struct {
    PadInput input;
    SDL_Scancode key;
  } defaults[] = {
      {PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP), SDL_SCANCODE_UP},
      {PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN), SDL_SCANCODE_DOWN},
      {PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT), SDL_SCANCODE_LEFT},
      {PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), SDL_SCANCODE_RIGHT},
      {PadAxis(SDL_CONTROLLER_AXIS_LEFTY, false), SDL_SCANCODE_UP},
      {PadAxis(SDL_CONTROLLER_AXIS_LEFTY, true), SDL_SCANCODE_DOWN},
      {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, false), SDL_SCANCODE_LEFT},
      {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, true), SDL_SCANCODE_RIGHT},
      {PadButton(SDL_CONTROLLER_BUTTON_A), SDL_SCANCODE_LCTRL},
      {PadButton(SDL_CONTROLLER_BUTTON_B), SDL_SCANCODE_LALT},
      {PadButton(SDL_CONTROLLER_BUTTON_Y), SDL_SCANCODE_SPACE},
      {PadButton(SDL_CONTROLLER_BUTTON_START), SDL_SCANCODE_RETURN},
      {PadButton(SDL_CONTROLLER_BUTTON_BACK), SDL_SCANCODE_ESCAPE},
  };
  for (const auto& d : defaults) pad.Bind(d.input, KeyOf(d.key));
  return pad;
}

}  // namespace orv
