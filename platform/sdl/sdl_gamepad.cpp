// Game controllers as PC keys: plugging, unplugging, inputs pressed and released.

#include "platform/sdl/sdl_gamepad.h"

#include <algorithm>

namespace orv {

namespace {

HostEvent KeyEvent(bool down, const PcKey& key) {
  HostEvent e;
  e.kind = down ? HostEvent::Kind::KeyDown : HostEvent::Kind::KeyUp;
  e.scan = key.scan;
  e.extended = key.extended;
  return e;
}

}  // namespace

std::string Gamepads::DeviceNode(SDL_Joystick* joystick) {
  const char* path = SDL_JoystickPath(joystick);
  return path ? path : "";
}

Gamepads::~Gamepads() {
  for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
}

bool Gamepads::Take(const SDL_Event& event, std::vector<HostEvent>& out) {
  if (wakeups_.TakeWake(event)) {
    SDL_JoystickUpdate();
    return true;
  }
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      Add(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Remove(event.cdevice.which, out);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (Pad* pad = Find(event.cbutton.which); pad && event.cbutton.button < SDL_CONTROLLER_BUTTON_MAX)
        Set(*pad, PadButton(static_cast<SDL_GameControllerButton>(event.cbutton.button)),
            event.type == SDL_CONTROLLERBUTTONDOWN, out);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* pad = Find(event.caxis.which); pad && event.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
        Axis(*pad, static_cast<SDL_GameControllerAxis>(event.caxis.axis), event.caxis.value, out);
      return true;
    default:
      return false;
  }
}

void Gamepads::ReleaseAll() {
  for (Pad& pad : pads_) pad.held.reset();
  holders_.clear();
}

// SDL announces every controller present at start and each one plugged
// in later, by its device index.
void Gamepads::Add(int device_index) {
  SDL_GameController* controller = SDL_GameControllerOpen(device_index);
  if (!controller) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (Find(id)) {
    SDL_GameControllerClose(controller);  // announced twice
    return;
  }
  SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
  const bool watched = wakeups_.Watch(id, node_of_(joystick));
  if (!watched) ++unwatched_;
  pads_.push_back(Pad{controller, id, watched, {}});
}

void Gamepads::Remove(SDL_JoystickID id, std::vector<HostEvent>& out) {
  Pad* pad = Find(id);
  if (!pad) return;
  for (PadInput input = 0; input < kPadInputs; ++input)
    if (pad->held[input]) Set(*pad, input, false, out);
  if (pad->watched) wakeups_.Unwatch(id);
  else --unwatched_;
  SDL_GameControllerClose(pad->controller);
  pads_.erase(pads_.begin() + (pad - pads_.data()));
}

void Gamepads::Axis(Pad& pad, SDL_GameControllerAxis axis, int value, std::vector<HostEvent>& out) {
  for (const bool positive : {false, true}) {
    const PadInput input = PadAxis(axis, positive);
    const int push = positive ? value : -value;
    if (!pad.held[input] && push >= kPushedAt) Set(pad, input, true, out);
    else if (pad.held[input] && push < kBackBelow) Set(pad, input, false, out);
  }
}

void Gamepads::Set(Pad& pad, PadInput input, bool down, std::vector<HostEvent>& out) {
  if (pad.held[input] == down) return;
  pad.held[input] = down;
  const std::optional<PcKey> key = bindings_.KeyFor(input);
  if (!key) return;
  int& holders = holders_[{key->scan, key->extended}];
  if (down) {
    if (holders++ == 0) out.push_back(KeyEvent(true, *key));
  } else if (holders > 0 && --holders == 0) {
    out.push_back(KeyEvent(false, *key));
  }
}

Gamepads::Pad* Gamepads::Find(SDL_JoystickID id) {
  const auto it = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
  return it == pads_.end() ? nullptr : &*it;
}

}  // namespace orv
