#pragma once
// Game controllers, plugged in and out while the game runs, as PC keys:
// an input that goes down presses its key, one that comes back releases
// it (the machine repeats a held key itself, as for the keyboard). Two
// inputs on the same key (the D-pad and the stick, two pads) hold it
// until both have let go. A pad pulled out releases what it held.
//
// A pad whose device node can be watched wakes the host by its own input
// (pad_wakeups.h); SDL reads the pads then. Any other (one that SDL makes
// up, one whose node cannot be opened) has to be looked at now and then.

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <bitset>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/host.h"
#include "platform/sdl/pad_bindings.h"
#include "platform/sdl/pad_wakeups.h"

namespace orv {

class Gamepads {
 public:
  // A stick or trigger counts as pushed from half way and as back below
  // a third of the way, so that one resting near the edge does not chatter.
  static constexpr int kPushedAt = 16384;
  static constexpr int kBackBelow = 10923;

  // Where a pad's input can be waited on: by default the device node that
  // SDL reads it from (SDL_JoystickPath); empty when there is none.
  using NodeOf = std::function<std::string(SDL_Joystick*)>;
  static std::string DeviceNode(SDL_Joystick* joystick);

  explicit Gamepads(PadBindings bindings, NodeOf node_of = DeviceNode)
      : bindings_(std::move(bindings)), node_of_(std::move(node_of)) {}
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Takes one SDL event: a controller plugged in or out, a button, an
  // axis, a watched pad's wake (SDL reads the pads then, and their events
  // follow). Appends the key events it makes; false for other events.
  bool Take(const SDL_Event& event, std::vector<HostEvent>& out);
  // The window lost the focus and the machine counts every key as
  // released: so do the pads, without events of their own.
  void ReleaseAll();

  size_t connected() const { return pads_.size(); }
  // Every plugged pad wakes the host by its own input (also when none is).
  bool AllWatched() const { return unwatched_ == 0; }

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    bool watched = false;
    std::bitset<kPadInputs> held;
  };

  void Add(int device_index);
  void Remove(SDL_JoystickID id, std::vector<HostEvent>& out);
  void Axis(Pad& pad, SDL_GameControllerAxis axis, int value, std::vector<HostEvent>& out);
  void Set(Pad& pad, PadInput input, bool down, std::vector<HostEvent>& out);
  Pad* Find(SDL_JoystickID id);

  PadBindings bindings_;
  NodeOf node_of_;
  PadWakeups wakeups_;
  std::vector<Pad> pads_;
  int unwatched_ = 0;
  // How many inputs hold each PC key (scan code, extended).
  std::map<std::pair<uint8_t, bool>, int> holders_;
};

}  // namespace orv
