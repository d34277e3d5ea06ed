#pragma once
// Game controllers, plugged in and out while the game runs, as PC keys
// (PadKeys: an input that goes down presses its key, one that comes back
// releases it; two inputs on the same key hold it until both have let go;
// a pad pulled out releases what it held).

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <utility>
#include <vector>

#include "platform/core/host.h"
#include "platform/input/pad_keys.h"
#include "platform/sdl/pad_bindings.h"

namespace orv {

class Gamepads {
 public:
  explicit Gamepads(PadBindings bindings) : bindings_(std::move(bindings)) {}
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Takes one SDL event: a controller plugged in or out, a button, an
  // axis. Appends the key events it makes; false for other events.
  bool Take(const SDL_Event& event, std::vector<HostEvent>& out);
  // The window lost the focus and the machine counts every key as
  // released: so do the pads, without events of their own.
  void ReleaseAll();

  size_t connected() const { return pads_.size(); }

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
  };

  void Add(int device_index);
  void Remove(SDL_JoystickID id, std::vector<HostEvent>& out);
  void Axis(Pad& pad, SDL_GameControllerAxis axis, int value, std::vector<HostEvent>& out);
  Pad* Find(SDL_JoystickID id);

  PadBindings bindings_;
  std::vector<Pad> pads_;
  PadKeys keys_;
};

}  // namespace orv
