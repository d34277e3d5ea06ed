#pragma once
// A test's step run in a child process, so that what it does to the
// process (file size limits, the superuser's rights given up, a read that
// might block) stays there: the child's exit status and what it told; and
// steps run in several children at once, as copies of the game.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace orv {

struct ChildEnd {
  int status = -1;  // the exit status; -1 when the child did not exit (a signal ended it)
  std::string told;
};

// Runs `step` in a child, as an ordinary user (uid and gid 65534) when
// `ordinary` and the test runs as the superuser; `step` returns the exit
// status and fills in what it tells. 255: the rights could not be given up.
inline ChildEnd InChild(const std::function<int(std::string& told)>& step, bool ordinary = false) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    if (ordinary && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(255);
    std::string told;
    const int status = step(told);
    if (write(pipe_ends[1], told.data(), told.size()) < 0) _exit(255);
    _exit(status);
  }
  close(pipe_ends[1]);
  ChildEnd end;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) end.told.append(buffer, static_cast<size_t>(n));
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
  return end;
}

// Runs `step` in `copies` children at once, as two copies of the game run:
// none starts before all are made. Returns their exit statuses (-1 for one
// that did not exit), in the order of the copies.
inline std::vector<int> InChildrenAtOnce(int copies, const std::function<int(int copy)>& step) {
  int go[2];
  if (pipe(go) != 0) return std::vector<int>(static_cast<size_t>(copies), -1);
  std::vector<pid_t> children;
  for (int copy = 0; copy < copies; ++copy) {
    const pid_t child = fork();
    if (child == 0) {
      close(go[1]);
      char ready;
      if (read(go[0], &ready, 1) != 1) _exit(255);
      _exit(step(copy));
    }
    children.push_back(child);
  }
  close(go[0]);
  const std::string ready(static_cast<size_t>(copies), 'g');
  const bool started = write(go[1], ready.data(), ready.size()) == static_cast<ssize_t>(ready.size());
  close(go[1]);
  std::vector<int> statuses;
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    statuses.push_back(started && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return statuses;
}

}  // namespace orv
