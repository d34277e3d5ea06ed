#pragma once
// The player's host: an SDL2 window showing the screen at 4:3, the PC
// speaker on the audio device, the keyboard as PC scan codes, the clock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"

namespace orv {

// A picture of width x height pixels, 4 bytes each (red, green, blue,
// opacity), rows top to bottom.
struct WindowIcon {
  int width = 0, height = 0;
  const uint8_t* rgba = nullptr;  // none: the desktop's default icon
};

struct SdlOptions {
  bool fullscreen = false;
  int scale = 0;          // window size as a multiple of 320 x 240; 0: default
  bool mute = false;
  int volume = 50;        // percent of the comfortable default level
  std::string screenshot_folder;  // where F12 saves, made when missing; empty: the current folder
  WindowIcon icon;
};

// Opens the window and the audio device. Returns null when no window can
// be opened, with `error` saying why, a line each: in plain words first
// (no display found: DISPLAY and WAYLAND_DISPLAY unset, or their servers
// refused), then SDL's reason.
std::unique_ptr<Host> CreateSdlHost(const SdlOptions& options, std::vector<std::string>& error);

}  // namespace orv
