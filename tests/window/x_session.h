#pragma once
// A virtual X server of the test's own (Xvfb, on a free display of its own)
// and the key presser that types into its windows (xdotool).

#include <memory>
#include <string>
#include <vector>

#include "tests/window/child_process.h"

namespace orv {

class XSession {
 public:
  // Starts Xvfb; null, with the reason in `why`, when none can start here.
  static std::unique_ptr<XSession> Start(std::string& why);

  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }

  // The first window whose title is exactly `title`, once it exists;
  // empty when none appears within `timeout`.
  std::string FindWindow(const std::string& title, Seconds timeout);
  // Gives the window the keyboard focus (there is no window manager).
  bool Focus(const std::string& window);
  // Presses and releases each key in turn (X key names: "space",
  // "Return", "Escape", "Up", "T", "F12" ...) into the focused window.
  bool Keys(const std::vector<std::string>& names);

 private:
  explicit XSession(std::unique_ptr<ChildProcess> server, std::string display)
      : server_(std::move(server)), display_(std::move(display)) {}
  std::optional<std::string> Xdotool(std::vector<std::string> args, Seconds timeout);

  std::unique_ptr<ChildProcess> server_;
  std::string display_;
};

}  // namespace orv
