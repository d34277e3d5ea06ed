#pragma once
// Waking the host on a game controller's own input. A thread sleeps in
// poll() on the device nodes of the plugged pads (their evdev or hidraw
// files: every reader of such a node gets every event, so reading ours
// takes nothing from SDL's) and, when one has input, pushes an event into
// SDL's queue, which ends a wait on the window system at once. The host
// then lets SDL read the pads. So a plugged pad costs nothing while it is
// left alone, where looking at it now and then would wake the game some
// hundred times a second.

#include <SDL_events.h>
#include <SDL_joystick.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv {

class PadWakeups {
 public:
  // Starts the thread; without a way to push its events (SDL_RegisterEvents
  // found none free) or to wake it, it watches nothing.
  PadWakeups();
  ~PadWakeups();
  PadWakeups(const PadWakeups&) = delete;
  PadWakeups& operator=(const PadWakeups&) = delete;

  // Watches the pad `id` through the device node `node`; false when the
  // node cannot be opened (no node, a pad that SDL makes up, no permission).
  bool Watch(SDL_JoystickID id, const std::string& node);
  void Unwatch(SDL_JoystickID id);

  // The event is the thread's: a watched pad has had input, or its node
  // went away (it was pulled out), and SDL should read the pads now. The
  // thread pushes one such event at a time, the next only once this one
  // has been taken here.
  bool TakeWake(const SDL_Event& event);

 private:
  void Run();
  void Signal();  // tells the thread that the nodes changed or it is to end
  void Wake();    // pushes the event, unless one is still on its way

  Uint32 event_type_ = 0;
  int control_ = -1;  // an eventfd that wakes the thread
  std::mutex mutex_;
  std::map<SDL_JoystickID, int> nodes_;  // open descriptors, by pad
  std::vector<int> unwatched_;            // for the thread to close, once it no longer polls them
  bool ending_ = false;
  std::atomic<bool> input_{false};
  std::thread thread_;
};

}  // namespace orv
