#pragma once
// A game controller made by SDL's virtual joystick, for the tests and the
// benchmarks of the player's host.

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

namespace orv {

// A game controller plugged in, with every button and axis SDL knows
// mapped as SDL's own, until it is pulled out (or the object goes).
//
// Given a path for it, the pad also has a device node of its own, as a
// real pad has one that SDL reads: a FIFO into which each input writes a
// byte, once SDL has it, and which is closed when the pad is pulled out.
// A host that takes VirtualPad::NodeOf for the pads' nodes wakes on them.
class VirtualPad {
 public:
  explicit VirtualPad(const char* name = "Test pad", const std::string& node = "") {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return;
    id_ = SDL_JoystickGetDeviceInstanceID(index);
    joystick_ = SDL_JoystickOpen(index);
    if (!joystick_) return;
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis)
      Axis(static_cast<SDL_GameControllerAxis>(axis), Rest(static_cast<SDL_GameControllerAxis>(axis)));
    if (!node.empty() && ::mkfifo(node.c_str(), 0600) == 0) {
      node_ = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      if (node_ >= 0) Nodes()[id_] = node;
    }
  }
  ~VirtualPad() { Unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  // False when SDL could not make it (SDL_GetError says why).
  bool plugged() const { return joystick_ != nullptr; }

  // Where an axis rests: the sticks in the middle, the triggers at the
  // lowest raw value, which the controller's mapping makes 0.
  static int Rest(SDL_GameControllerAxis axis) {
    return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? -32768 : 0;
  }

  void Button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
    Tell();
  }
  void Axis(SDL_GameControllerAxis axis, int value) {
    SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(value));
    Tell();
  }
  // A button pressed or let go that does not show on the pad's node.
  void QuietButton(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
  }
  void Unplug() {
    if (node_ >= 0) {
      ::close(node_);  // a watcher sees the node's end
      node_ = -1;
      ::unlink(Nodes()[id_].c_str());
      Nodes().erase(id_);
    }
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
  }

  // The node of a pad made with one (empty for any other), for SdlOptions::pad_node.
  static std::string NodeOf(SDL_Joystick* joystick) {
    const auto it = Nodes().find(SDL_JoystickInstanceID(joystick));
    return it == Nodes().end() ? std::string() : it->second;
  }

 private:
  static std::map<SDL_JoystickID, std::string>& Nodes() {
    static std::map<SDL_JoystickID, std::string> nodes;
    return nodes;
  }
  void Tell() {
    if (node_ < 0) return;
    const char input = 1;
    [[maybe_unused]] const ssize_t written = ::write(node_, &input, 1);
  }

  SDL_JoystickID id_ = -1;
  SDL_Joystick* joystick_ = nullptr;
  int node_ = -1;
};

}  // namespace orv
