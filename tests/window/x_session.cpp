#include "tests/window/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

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
// server did not start.
std::string StartServer(int display, std::unique_ptr<ChildProcess>& server,
                        std::optional<int>& status) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return "";
  ChildOptions options;
  options.pass_fd = pipe_fds[1];
  server = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", ":" + std::to_string(display), "-displayfd", "3", "-screen",
                               "0", "1600x1200x24", "-nolisten", "tcp"},
      options);
  close(pipe_fds[1]);
  const std::string number = ReadDisplayNumber(pipe_fds[0], Seconds(20));
  close(pipe_fds[0]);
  if (number.empty()) status = server->WaitExit(Seconds(1));
  return number;
}

}  // namespace

std::unique_ptr<XSession> XSession::Start(std::string& why) {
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
    number = StartServer(100 + (static_cast<int>(getpid()) + 37 * attempt) % 900, server, status);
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
  return session;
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
