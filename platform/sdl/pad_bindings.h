#pragma once
// What the inputs of a game controller give: each button, and each stick
// or trigger pushed one way past its threshold, acts as a PC key (or as
// none). The defaults are the page's too (kPadDefaults in
// platform/input/pad_keys.h): the D-pad and the left stick the arrow keys,
// A the left Ctrl (fire), B the left Alt (bomb), Y Space (pause), Start
// Enter, Back Esc.

#include <SDL_gamecontroller.h>

#include <array>
#include <optional>
#include <string_view>

#include "platform/sdl/sdl_keymap.h"

namespace orv {

// Buttons first (SDL's numbers), then two directions per axis.
using PadInput = int;
constexpr int kPadInputs = SDL_CONTROLLER_BUTTON_MAX + 2 * SDL_CONTROLLER_AXIS_MAX;

constexpr PadInput PadButton(SDL_GameControllerButton button) { return button; }
// An axis pushed towards its negative end (left, up) or its positive one
// (right, down; a trigger only has that one).
constexpr PadInput PadAxis(SDL_GameControllerAxis axis, bool positive) {
  return SDL_CONTROLLER_BUTTON_MAX + 2 * axis + (positive ? 1 : 0);
}

// "A", "B", "X", "Y", "Back", "Guide", "Start", "Left Stick Press",
// "Right Stick Press", "Left Shoulder", "Right Shoulder", "DPad Up",
// "DPad Down", "DPad Left", "DPad Right", "Misc", "Paddle 1" to "Paddle 4",
// "Touchpad", "Left Stick Up" (Down, Left, Right), "Right Stick Up" ...,
// "Left Trigger", "Right Trigger"; in any case.
std::optional<PadInput> PadInputNamed(std::string_view name);

class PadBindings {
 public:
  static PadBindings Defaults();

  void Bind(PadInput input, std::optional<PcKey> pc) { keys_[input] = pc; }
  std::optional<PcKey> KeyFor(PadInput input) const { return keys_[input]; }

 private:
  std::array<std::optional<PcKey>, kPadInputs> keys_{};
};

}  // namespace orv
