#pragma once
// Game controllers as PC keys, the window's pads and the page's alike: an
// input that goes down presses the key it is bound to, one that comes back
// releases it (the machine repeats a held key itself, as for the
// keyboard). A stick or trigger counts as pushed from half way and as back
// below a third of the way, so that one resting near the edge does not
// chatter. Two inputs on the same key (the D-pad and the stick, two pads)
// hold it until both have let go; a pad that goes away releases what it
// held.

#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/host.h"
#include "platform/input/keyboard_keys.h"

namespace orv {

// The default bindings: each input by the name the settings file gives it
// and the key it acts as by its browser's name (the table of keyboard
// keys). The D-pad and the left stick are the arrow keys (the separate
// ones, with the extended prefix), A the left Ctrl (fire), B the left Alt
// (bomb), Y Space (pause), Start Enter, Back Esc.
struct PadDefault {
  std::string_view input;
  std::string_view key;
};
inline constexpr PadDefault kPadDefaults[] = {
    {"DPad Up", "ArrowUp"},           {"DPad Down", "ArrowDown"},
    {"DPad Left", "ArrowLeft"},       {"DPad Right", "ArrowRight"},
    {"Left Stick Up", "ArrowUp"},     {"Left Stick Down", "ArrowDown"},
    {"Left Stick Left", "ArrowLeft"}, {"Left Stick Right", "ArrowRight"},
    {"A", "ControlLeft"},             {"B", "AltLeft"},
    {"Y", "Space"},                   {"Start", "Enter"},
    {"Back", "Escape"},
};

class PadKeys {
 public:
  static constexpr double kPushedAt = 0.5;
  static constexpr double kBackBelow = 1.0 / 3;

  // Input `input` of pad `pad`, bound to `key` (none: to nothing), went
  // down or came back. Appends the key event it makes, if any.
  void Set(int pad, int input, std::optional<PcKey> key, bool down, std::vector<HostEvent>& out);
  // A stick's direction or a trigger, pushed `push` of the way (0 at rest,
  // 1 all the way).
  void Push(int pad, int input, std::optional<PcKey> key, double push, std::vector<HostEvent>& out);
  // Pad `pad` went away: what it held is released.
  void Unplug(int pad, std::vector<HostEvent>& out);
  // The machine counts every key as released (the focus went): so do the
  // pads, without events of their own.
  void ReleaseAll();

  bool Held(int pad, int input) const { return held_.count({pad, input}) != 0; }

 private:
  void Release(std::map<std::pair<int, int>, PcKey>::iterator it, std::vector<HostEvent>& out);

  // The inputs held, each with the key it holds.
  std::map<std::pair<int, int>, PcKey> held_;
  // How many inputs hold each PC key (scan code, extended).
  std::map<std::pair<uint8_t, bool>, int> holders_;
};

}  // namespace orv
