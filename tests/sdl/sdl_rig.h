#pragma once
// The player's host in the test's own process, on SDL's dummy video and
// audio drivers: a window that shows nowhere, events pushed into SDL's
// queue as the window system would send them, and game controllers that
// SDL makes up (its virtual joysticks). Home and settings live in a
// temporary folder, never in the real player's.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/host.h"
#include "platform/sdl/sdl_host.h"
#include "tests/sdl/virtual_pad.h"
#include "tests/support/temp_dir.h"

namespace orv {

// Sets environment variables while it lives, and puts back what was there.
class ScopedEnvironment {
 public:
  void Set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// "v29" a press of scan code 29, "^+72" the release of the extended 72,
// "*" every key released (the focus went), "v20:116" a press typing 116.
inline std::string Describe(const std::vector<HostEvent>& events) {
  std::string out;
  for (const HostEvent& e : events) {
    if (!out.empty()) out += ' ';
    if (e.kind == HostEvent::Kind::ReleaseAll) {
      out += '*';
      continue;
    }
    if (e.kind == HostEvent::Kind::Quit) {
      out += "quit";
      continue;
    }
    out += e.kind == HostEvent::Kind::KeyDown ? "v" : "^";
    if (e.extended) out += '+';
    out += std::to_string(e.scan);
    if (e.has_character) out.append(":").append(std::to_string(e.character));
  }
  return out;
}

// A temporary home with the settings file in it, the dummy drivers, and
// joystick events taken although the dummy window never has the focus.
class SdlHostTest : public ::testing::Test {
 protected:
  SdlHostTest() {
    env_.Set("SDL_VIDEODRIVER", "dummy");
    env_.Set("SDL_AUDIODRIVER", "dummy");
    env_.Set("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    env_.Set("HOME", home_.path().string());
    env_.Set("XDG_CONFIG_HOME", (home_.path() / "config").string());
    env_.Set("XDG_DATA_HOME", (home_.path() / "data").string());
    options_.settings = settings_path();
  }
  ~SdlHostTest() override { host_.reset(); }

  std::filesystem::path settings_path() const { return home_.path() / "config" / "orvantis" / "orvantis.ini"; }
  void WriteSettings(const std::string& text) const {
    std::filesystem::create_directories(settings_path().parent_path());
    home_.Write("config/orvantis/orvantis.ini", text);
  }
  std::string ReadSettingsText() const { return home_.Read("config/orvantis/orvantis.ini"); }

  Host& Open() {
    std::vector<std::string> error;
    host_ = CreateSdlHost(options_, error);
    EXPECT_TRUE(host_) << (error.empty() ? "" : error[0]);
    if (!host_) throw std::runtime_error("no host");
    return *host_;
  }
  void Close() { host_.reset(); }

  // What the host makes of everything SDL has pending.
  std::string Events() {
    std::vector<HostEvent> events;
    host_->Poll(events);
    return Describe(events);
  }

  TempDir home_;
  ScopedEnvironment env_;
  SdlOptions options_;
  std::unique_ptr<Host> host_;
};

// The host's window: the dummy driver numbers windows from 1.
inline SDL_Window* GameWindow() {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id); window && std::strcmp(SDL_GetWindowTitle(window), "Orvantis") == 0)
      return window;
  return nullptr;
}

inline void PushKey(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.type = e.type;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.windowID = SDL_GetWindowID(GameWindow());
  SDL_PushEvent(&e);
}

inline void PushKeyPress(SDL_Scancode code) {
  PushKey(code, true);
  PushKey(code, false);
}

inline void PushText(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, text, sizeof e.text.text - 1);
  e.text.windowID = SDL_GetWindowID(GameWindow());
  SDL_PushEvent(&e);
}

inline void PushWindowEvent(SDL_WindowEventID what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.windowID = SDL_GetWindowID(GameWindow());
  SDL_PushEvent(&e);
}

// A VirtualPad that fails the test when SDL cannot make it; with `node`,
// one with a device node there.
class TestPad : public VirtualPad {
 public:
  explicit TestPad(const std::string& node = "") : VirtualPad("Test pad", node) {
    EXPECT_TRUE(plugged()) << SDL_GetError();
  }
};

}  // namespace orv
