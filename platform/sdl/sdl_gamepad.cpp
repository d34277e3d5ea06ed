// Game controllers as PC keys: plugging, unplugging, inputs pressed and released.

#include "platform/sdl/sdl_gamepad.h"

#include <algorithm>

namespace orv {

std::string Gamepads::DeviceNode(SDL_Joystick* joystick) {
  const char* path = SDL_JoystickPath(joystick);
  // A std::string must not be built from null. The empty string makes Watch() refuse the pad,
  // which then counts as unwatched.
  return path ? path : "";
}

Gamepads::~Gamepads() {
  for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
}

bool Gamepads::Take(const SDL_Event& event, std::vector<HostEvent>& out) {
  // The wake's type is registered at run time, so it cannot be a case below. TakeWake clears the
  // pending flag before SDL reads the pads: input that arrives during the read then pushes a new
  // wake instead of being missed.
  if (wakeups_.TakeWake(event)) {
    SDL_JoystickUpdate();
    return true;
  }
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index; in the other controller events it is the instance id that
      // Find looks for.
      Add(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Remove(event.cdevice.which, out);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (Pad* pad = Find(event.cbutton.which); pad && event.cbutton.button < SDL_CONTROLLER_BUTTON_MAX) {
        const PadInput input = PadButton(static_cast<SDL_GameControllerButton>(event.cbutton.button));
        keys_.Set(pad->id, input, bindings_.KeyFor(input), event.type == SDL_CONTROLLERBUTTONDOWN, out);
      }
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* pad = Find(event.caxis.which); pad && event.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
        Axis(*pad, static_cast<SDL_GameControllerAxis>(event.caxis.axis), event.caxis.value, out);
      return true;
    default:
      return false;
  }
}

void Gamepads::ReleaseAll() { keys_.ReleaseAll(); }

// SDL announces every controller present at start and each one plugged
// in later, by its device index.
void Gamepads::Add(int device_index) {
  SDL_GameController* controller = SDL_GameControllerOpen(device_index);
  if (!controller) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (Find(id)) {
    // SDL counts the opens of a controller, so this gives back only the second one and the pad
    // already held stays open.
    SDL_GameControllerClose(controller);  // announced twice
    return;
  }
  SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
  const bool watched = wakeups_.Watch(id, node_of_(joystick));
  // Remove reverses this by the same `watched` flag; AllWatched relies on the count coming back to
  // zero.
  if (!watched) ++unwatched_;
  pads_.push_back(Pad{controller, id, watched});
}

void Gamepads::Remove(SDL_JoystickID id, std::vector<HostEvent>& out) {
  Pad* pad = Find(id);
  if (!pad) return;
  keys_.Unplug(id, out);
  if (pad->watched) wakeups_.Unwatch(id);
  else --unwatched_;
  SDL_GameControllerClose(pad->controller);
  // Erasing moves the later pads down, so `pad` and other pointers from Find are not to be used
  // after this.
  pads_.erase(pads_.begin() + (pad - pads_.data()));
}

// SDL's axes run from -32768 to 32767: a push of 16384 is half way.
void Gamepads::Axis(Pad& pad, SDL_GameControllerAxis axis, int value, std::vector<HostEvent>& out) {
  // Each motion reports both halves of the axis, so the side left behind hears of it too: 16384
  // gives -0.5 for the negative half, then 0.5 for the positive. As an int, -32768 negates without
  // overflow, to 1.0.
  for (const bool positive : {false, true}) {
    const PadInput input = PadAxis(axis, positive);
    keys_.Push(pad.id, input, bindings_.KeyFor(input), (positive ? value : -value) / 32768.0, out);
  }
}

Gamepads::Pad* Gamepads::Find(SDL_JoystickID id) {
  const auto it = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
  return it == pads_.end() ? nullptr : &*it;
}

}  // namespace orv
