#pragma once
// The player's host: an SDL2 window showing the screen at 4:3, the PC
// speaker on the audio device, the keyboard as PC scan codes, the clock.

#include <SDL_joystick.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/host.h"
#include "platform/sdl/window_icon.h"

namespace orv {

// What the command line asks of the window and the sound, for this run
// only; what it leaves open comes from the settings file.
struct SdlOptions {
  std::optional<bool> fullscreen;
  int scale = 0;                // window size as a multiple of 320 x 240; 0: none asked for
  std::optional<bool> mute;
  std::optional<int> volume;    // percent; 50 is the comfortable default
  // The settings file (settings.h), read at the start and written with
  // what the run changed at the end; empty: none.
  std::filesystem::path settings;
  std::string screenshot_folder;  // where F12 saves, made when missing; empty: the current folder
  WindowIcon icon;
  // Where a game controller's input can be waited on; empty: its device
  // node (SDL_JoystickPath). The tests and benchmarks give the pads that
  // SDL makes up for them a node of their own.
  std::function<std::string(SDL_Joystick*)> pad_node;
};

// Opens the window (the audio device opens when the program attaches its
// sound) and starts listening for game controllers. A settings file that
// is broken is told on standard error and the defaults are taken. Returns
// null when no window can be opened, with `error` saying why, a line each:
// in plain words first (no display found: DISPLAY and WAYLAND_DISPLAY
// unset, or their servers refused), then SDL's reason.
std::unique_ptr<Host> CreateSdlHost(const SdlOptions& options, std::vector<std::string>& error);

}  // namespace orv
