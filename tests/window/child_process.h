#pragma once
// A program started by a test: its own working directory, a few variables
// added to the environment, its output in files. A child still running
// when the object goes is killed, so no test leaves one behind.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orv {

using Seconds = std::chrono::duration<double>;

struct ChildOptions {
  std::filesystem::path directory;  // working directory; empty: the test's own
  std::map<std::string, std::string> environment;  // added to the test's own
  std::vector<std::string> unset;      // removed from the environment
  std::filesystem::path out, err;      // standard output and error; empty: /dev/null
  int pass_fd = -1;                    // handed to the child as its descriptor 3
};

class ChildProcess {
 public:
  // Starts argv[0], searched on PATH. A program that cannot be started
  // exits at once with status 127.
  ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // The exit status once the child has ended within `timeout` (128 + the
  // signal when a signal ended it); none while it still runs.
  std::optional<int> WaitExit(Seconds timeout);
  void Signal(int signal);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Runs a program to its end and gives its standard output; none when it
// failed, or did not end within `timeout` (then it is killed).
std::optional<std::string> RunForOutput(const std::vector<std::string>& argv,
                                        const ChildOptions& options, Seconds timeout);

// Polls `ready` every tenth of a second until it holds or `timeout` passes.
template <typename Ready>
bool WaitUntil(Ready ready, Seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// The whole contents of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace orv
