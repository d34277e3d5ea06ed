// The test's own X server, its window manager when asked for, and the key presser.

#include "tests/window/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace orv {

namespace {

// What Xvfb writes on the descriptor of -displayfd: its display number
// and a line end, once it accepts clients. Empty when it ended first or
// said nothing within `timeout`.
std::string ReadDisplayNumber(int fd, Seconds timeout) {
  std::string number;
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    if (read(fd, &c, 1) != 1) return "";
    if (c == '\n') return number;
    number += c;
  }
  return "";
}

// Xvfb on display :`display`; empty when that display is taken or the
// server did not start. It never resets: by default an X server resets
// when its last client leaves, and a game started again in the same test
// could find it resetting and not take its connection.
std::string StartServer(int display, const std::string& screen, std::unique_ptr<ChildProcess>& server,
                        std::optional<int>& status) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return "";
  ChildOptions options;
  options.pass_fd = pipe_fds[1];
  server = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", ":" + std::to_string(display), "-displayfd", "3", "-screen",
                               "0", screen, "-nolisten", "tcp", "-noreset"},
      options);
  close(pipe_fds[1]);
  const std::string number = ReadDisplayNumber(pipe_fds[0], Seconds(20));
  close(pipe_fds[0]);
  if (number.empty()) status = server->WaitExit(Seconds(1));
  return number;
}

}  // namespace

std::unique_ptr<XSession> XSession::Start(std::string& why, Desktop desktop, int width, int height) {
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // Each test program has a server of its own, and many run at once. Left
  // to find the first free display itself (-displayfd alone), every server
  // tries :0 first, and a test was seen to lose its display while servers
  // of other tests came and went there. So each test asks for a display of
  // its own, spread out by its process number, and takes another one when
  // that is taken.
  std::unique_ptr<ChildProcess> server;
  std::string number;
  std::optional<int> status;
  for (int attempt = 0; attempt < 20 && number.empty(); ++attempt) {
    number = StartServer(100 + (static_cast<int>(getpid()) + 37 * attempt) % 900, screen, server, status);
    if (status == 127) break;
  }
  if (number.empty()) {
    why = status == 127 ? "Xvfb is not installed (scripts/bootstrap.sh installs it)"
                        : "Xvfb did not start";
    return nullptr;
  }
  std::unique_ptr<XSession> session(new XSession(std::move(server), ":" + number));
  if (!session->Xdotool({"getdisplaygeometry"}, Seconds(20))) {
    why = "xdotool cannot reach the X server, or is not installed (scripts/bootstrap.sh installs it)";
    return nullptr;
  }
  if (desktop == Desktop::WindowManager && !session->StartWindowManager(why)) return nullptr;
  return session;
}

XSession::~XSession() {
  manager_.reset();
  server_.reset();
  if (!manager_home_.empty()) std::filesystem::remove_all(manager_home_);
}

bool XSession::StartWindowManager(std::string& why) {
  std::string pattern = (std::filesystem::temp_directory_path() / "orv-openbox-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    why = "no folder for the window manager";
    return false;
  }
  manager_home_ = pattern;
  ChildOptions options;
  options.environment = {{"DISPLAY", display_},
                         {"HOME", manager_home_.string()},
                         {"XDG_CONFIG_HOME", (manager_home_ / "config").string()},
                         {"XDG_CACHE_HOME", (manager_home_ / "cache").string()},
                         {"XDG_DATA_HOME", (manager_home_ / "data").string()}};
  manager_ = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox"}, options);
  // It is running once it has said so on the root window.
  const bool running = WaitUntil(
      [&] {
        if (!manager_->running()) return true;
        const std::optional<std::string> check =
            RunForOutput({"xprop", "-display", display_, "-root", "_NET_SUPPORTING_WM_CHECK"}, {}, Seconds(5));
        return check && check->find("window id") != std::string::npos;
      },
      Seconds(20));
  if (running && manager_->running()) return true;
  why = manager_->running() ? "openbox did not start"
                            : "openbox is not installed (scripts/bootstrap.sh installs it)";
  return false;
}

bool XSession::Framed(const std::string& window, Seconds timeout) {
  return WaitUntil(
      [&] {
        const std::optional<std::string> extents = RunForOutput(
            {"xprop", "-display", display_, "-id", window, "_NET_FRAME_EXTENTS"}, {}, Seconds(5));
        return extents && extents->find(" = ") != std::string::npos;
      },
      timeout);
}

std::optional<WindowGeometry> XSession::Geometry(const std::string& window) {
  const std::optional<std::string> info =
      RunForOutput({"xwininfo", "-display", display_, "-id", window}, {}, Seconds(10));
  if (!info) return std::nullopt;
  auto field = [&](const std::string& name) -> std::optional<int> {
    const size_t at = info->find(name + ":");
    if (at == std::string::npos) return std::nullopt;
    return std::atoi(info->c_str() + at + name.size() + 1);
  };
  const auto x = field("Absolute upper-left X"), y = field("Absolute upper-left Y");
  const auto width = field("Width"), height = field("Height");
  if (!x || !y || !width || !height) return std::nullopt;
  return WindowGeometry{*x, *y, *width, *height};
}

bool XSession::Move(const std::string& window, int x, int y) {
  return Xdotool({"windowmove", "--sync", window, std::to_string(x), std::to_string(y)}, Seconds(10))
      .has_value();
}

std::optional<std::string> XSession::Xdotool(std::vector<std::string> args, Seconds timeout) {
  args.insert(args.begin(), "xdotool");
  ChildOptions options;
  options.environment["DISPLAY"] = display_;
  return RunForOutput(args, options, timeout);
}

std::string XSession::FindWindow(const std::string& title, Seconds timeout) {
  std::string window;
  WaitUntil(
      [&] {
        const std::optional<std::string> found = Xdotool({"search", "--name", "^" + title + "$"}, Seconds(5));
        if (found && !found->empty()) window = found->substr(0, found->find('\n'));
        return !window.empty();
      },
      timeout);
  return window;
}

bool XSession::Focus(const std::string& window) {
  return Xdotool({"windowfocus", "--sync", window}, Seconds(10)).has_value();
}

bool XSession::Keys(const std::vector<std::string>& names) {
  std::vector<std::string> args = {"key", "--delay", "60"};
  args.insert(args.end(), names.begin(), names.end());
  return Xdotool(args, Seconds(20)).has_value();
}

}  // namespace orv
