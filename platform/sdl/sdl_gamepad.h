#pragma once
// Game controllers, plugged in and out while the game runs, as PC keys
// (PadKeys: an input that goes down presses its key, one that comes back
// releases it; two inputs on the same key, the D-pad and the stick or two
// pads, hold it until both have let go; a pad pulled out releases what it
// held).
//
// A pad whose device node can be watched wakes the host by its own input
// (pad_wakeups.h); SDL reads the pads then. Any other (one that SDL makes
// up, one whose node cannot be opened) has to be looked at now and then.

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/host.h"
#include "platform/input/pad_keys.h"
#include "platform/sdl/pad_bindings.h"
#include "platform/sdl/pad_wakeups.h"

namespace orv {

class Gamepads {
 public:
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
  };

  void Add(int device_index);
  void Remove(SDL_JoystickID id, std::vector<HostEvent>& out);
  void Axis(Pad& pad, SDL_GameControllerAxis axis, int value, std::vector<HostEvent>& out);
  Pad* Find(SDL_JoystickID id);

  PadBindings bindings_;
  NodeOf node_of_;
  PadWakeups wakeups_;
  std::vector<Pad> pads_;
  int unwatched_ = 0;
  PadKeys keys_;
};

}  // namespace orv
