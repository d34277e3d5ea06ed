// The standard layout's buttons and axes under the desktop's names, bound by default.

#include "platform/web/page_pads.h"

#include <string_view>

#include "platform/input/keyboard_keys.h"

namespace orv {

namespace {

// The desktop's name of each input of the standard layout: the buttons in
// their order, then each axis towards its negative and its positive end.
constexpr std::string_view kNames[] = {
    "A", "B", "X", "Y", "Left Shoulder", "Right Shoulder", "Left Trigger", "Right Trigger",
    "Back", "Start", "Left Stick Press", "Right Stick Press", "DPad Up", "DPad Down",
    "DPad Left", "DPad Right", "Guide",
    "Left Stick Left", "Left Stick Right", "Left Stick Up", "Left Stick Down",
    "Right Stick Left", "Right Stick Right", "Right Stick Up", "Right Stick Down",
};
static_assert(std::size(kNames) == PagePads::kButtons + 2 * PagePads::kAxes);

}  // namespace

PagePads::PagePads() {
  for (const PadDefault& d : kPadDefaults)
    for (size_t i = 0; i < std::size(kNames); ++i)
      if (kNames[i] == d.input) bindings_[i] = KeyboardKeyByCode(d.key)->pc;
}

void PagePads::Take(int pad, int input, double value, std::vector<HostEvent>& out) {
  if (input >= 0 && input < kButtons) {
    keys_.Push(pad, input, bindings_[static_cast<size_t>(input)], value, out);
    return;
  }
  const int axis = input - kAxis;
  if (axis < 0 || axis >= kAxes) return;
  for (const bool positive : {false, true}) {
    const int direction = AxisDirection(axis, positive);
    keys_.Push(pad, direction, bindings_[static_cast<size_t>(direction)], positive ? value : -value, out);
  }
}

}  // namespace orv
