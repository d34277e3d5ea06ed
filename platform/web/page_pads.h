#pragma once
// The page's game controllers as the machine's key events, with the
// desktop's default bindings (kPadDefaults). The page reads each pad
// through the Gamepad API in its standard layout at every display frame
// while one is connected, and hands on each input whose value changed.
// Host-free, so that the native build tests it.

#include <array>
#include <optional>
#include <vector>

#include "platform/core/host.h"
#include "platform/input/pad_keys.h"

namespace orv {

class PagePads {
 public:
  // The standard layout's buttons are inputs 0 to 16 (0 A, 1 B, 2 X, 3 Y,
  // 6 and 7 the triggers, 8 Back, 9 Start, 12 to 15 the D-pad); its axes
  // are kAxis + 0 to 3 (the left stick across and down, then the right).
  static constexpr int kButtons = 17;
  static constexpr int kAxes = 4;
  static constexpr int kAxis = 100;

  PagePads();

  // Input `input` of pad `pad` is now at `value`: a button from 0 (up) to
  // 1 (down, or a trigger pulled all the way), an axis from -1 (left, up)
  // to 1 (right, down). Appends the key events it makes.
  void Take(int pad, int input, double value, std::vector<HostEvent>& out);
  // The pad went away: what it held is released.
  void Unplug(int pad, std::vector<HostEvent>& out) { keys_.Unplug(pad, out); }
  // The page lost the focus: every key counts as released.
  void ReleaseAll() { keys_.ReleaseAll(); }

 private:
  // The PadKeys input of each button, and of each axis's two directions.
  static int AxisDirection(int axis, bool positive) { return kButtons + 2 * axis + (positive ? 1 : 0); }

  std::array<std::optional<PcKey>, kButtons + 2 * kAxes> bindings_{};
  PadKeys keys_;
};

}  // namespace orv
