// A program started by a test, with its own folder, environment and output files.

#include "tests/window/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace orv {

namespace {

// In the child, between fork and exec: only calls that are safe there.
void RedirectTo(const std::filesystem::path& path, int fd) {
  const char* name = path.empty() ? "/dev/null" : path.c_str();
  const int file = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) _exit(127);
  // The descriptor made by dup2 stays open across exec, so the original can be closed.
  dup2(file, fd);
  close(file);
}

// Exit code 3 gives 3; an end by SIGKILL (9) gives 128 + 9 = 137.
int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options) {
  std::vector<char*> args;
  // The pointers borrow the strings of `argv`, which outlives the exec; execvp needs the null at
  // the end.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_ = fork();
  if (pid_ != 0) return;
  // The child.
  setpgid(0, 0);  // its own group, out of reach of the terminal's signals
  // Comes before the redirections, so relative output paths are resolved in the new directory.
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(127);
  const int in = open("/dev/null", O_RDONLY);
  dup2(in, 0);
  close(in);
  RedirectTo(options.out, 1);
  RedirectTo(options.err, 2);
  if (options.pass_fd >= 0) {
    dup2(options.pass_fd, 3);
    // When the descriptor is 3 already, closing it would take it from the program.
    if (options.pass_fd != 3) close(options.pass_fd);
  }
  // Unset goes first, so a name in both lists ends up set.
  for (const std::string& name : options.unset) unsetenv(name.c_str());
  for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
  execvp(args[0], args.data());
  _exit(127);
}

ChildProcess::~ChildProcess() {
  // Once `status_` is set the child has been reaped and its pid may belong to another process, so
  // it must not be signalled.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

bool ChildProcess::running() { return !WaitExit(Seconds(0)); }

std::optional<int> ChildProcess::WaitExit(Seconds timeout) {
  if (status_ || pid_ <= 0) return status_;
  WaitUntil(
      [&] {
        int status = 0;
        // WNOHANG makes waitpid return 0 while the child runs. WaitUntil calls this before it
        // looks at the clock, so a timeout of 0 still checks once.
        if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = DecodeStatus(status);
        return status_.has_value();
      },
      timeout);
  return status_;
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0 && !status_) kill(pid_, signal);
}

std::optional<std::string> RunForOutput(const std::vector<std::string>& argv,
                                        const ChildOptions& options, Seconds timeout) {
  char pattern[] = "/tmp/orv-child-out-XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0) return std::nullopt;
  close(fd);
  ChildOptions with_output = options;
  with_output.out = pattern;
  std::optional<int> status;
  {
    // The inner scope ends the child, killing it after a timeout, before its output is read and
    // removed.
    ChildProcess child(argv, with_output);
    status = child.WaitExit(timeout);
  }
  std::string output = ReadWholeFile(pattern);
  unlink(pattern);
  // An empty status also differs from 0, so a timeout gives none too.
  if (status != 0) return std::nullopt;
  return output;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace orv
