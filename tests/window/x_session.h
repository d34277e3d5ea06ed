#pragma once
// A virtual X server of the test's own (Xvfb, on a free display of its own),
// with a window manager that decorates the windows (openbox) when asked,
// and the key presser that types into its windows (xdotool).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/window/child_process.h"

namespace orv {

// Where a window's inside is on the screen, and its size.
struct WindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowGeometry&) const = default;
};

class XSession {
 public:
  enum class Desktop { Bare, WindowManager };
  // Starts Xvfb with a screen of `width` x `height`, and openbox on it for
  // Desktop::WindowManager; null, with the reason in `why`, when either
  // cannot start here.
  static std::unique_ptr<XSession> Start(std::string& why, Desktop desktop = Desktop::Bare,
                                         int width = 1600, int height = 1200);
  ~XSession();

  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }

  // The first window whose title is exactly `title`, once it exists;
  // empty when none appears within `timeout`.
  std::string FindWindow(const std::string& title, Seconds timeout);
  // Gives the window the keyboard focus.
  bool Focus(const std::string& window);
  // The window once the window manager has framed it (its frame's sizes
  // are set on it); false when that does not happen within `timeout`.
  bool Framed(const std::string& window, Seconds timeout);
  std::optional<WindowGeometry> Geometry(const std::string& window);
  // Moves the window as the player's dragging would, by its frame.
  bool Move(const std::string& window, int x, int y);
  // Presses and releases each key in turn (X key names: "space",
  // "Return", "Escape", "Up", "T", "F12" ...) into the focused window.
  bool Keys(const std::vector<std::string>& names);

 private:
  explicit XSession(std::unique_ptr<ChildProcess> server, std::string display)
      : server_(std::move(server)), display_(std::move(display)) {}
  bool StartWindowManager(std::string& why);
  std::optional<std::string> Xdotool(std::vector<std::string> args, Seconds timeout);

  std::unique_ptr<ChildProcess> server_;
  std::string display_;
  std::filesystem::path manager_home_;  // the window manager's own home, removed at the end
  std::unique_ptr<ChildProcess> manager_;
};

}  // namespace orv
