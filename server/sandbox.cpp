// A program run in a process of its own with limits (sandbox.h).

#include "server/sandbox.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace orv::server {

namespace fs = std::filesystem;

namespace {

// Caps the standard error that is kept. Going beyond it only drops the rest, whereas standard
// output beyond `limits.output` ends the run as OverLimit.
constexpr size_t kErrorsKept = 4096;

// A file descriptor closed when it goes.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Close(); }
  // A copy would close the same number a second time, perhaps after the system had given it to
  // another file.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Close() { Reset(-1); }
  // Takes over `fd` and closes the one held before; -1 means none is held. Passing the descriptor
  // already held would close it and keep its dead number.
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// The two ends close separately, because a reader sees the end of a pipe once no process holds its
// write end any more.
struct Pipe {
  Fd read, write;
};

// O_CLOEXEC keeps both ends out of programs started by exec; the copies that dup2 makes in
// StartChild do not carry that flag. On failure `pipe` is left as it was and errno tells why.
bool MakePipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  pipe.read.Reset(fds[0]);
  pipe.write.Reset(fds[1]);
  return true;
}

// The folder of one run, removed with everything in it when it goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const fs::path& scratch) {
    std::error_code ignored;
    fs::create_directories(scratch, ignored);
    std::string pattern = (scratch / "run-XXXXXX").string();
    // mkdtemp replaces the X's in `pattern` itself and makes the folder. If it fails, `path_`
    // stays empty: RunSandboxed takes that as the failure, and the destructor then removes
    // nothing.
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void SetLimit(int resource, rlim_t soft, rlim_t hard) {
  const rlimit limit{soft, hard};
  ::setrlimit(resource, &limit);
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void StartChild(const char* program, char* const* argv, char* const* envp,
                             const char* folder, int in, int out, int err, int status,
                             pid_t parent, const SandboxLimits& limits) {
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The death signal asked for above comes only if the parent dies after that call. A parent that
  // died between fork and prctl is noticed here, as the child then has another parent than the one
  // noted before the fork.
  if (::getppid() != parent) ::_exit(127);
  ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  // The server blocks and ignores signals that the program must have.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  // Ignored signals and the blocked mask both outlast exec, so both are put back. SIGKILL and
  // SIGSTOP cannot be changed; those calls fail and their results are not looked at.
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &standard, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // The copies at 0, 1 and 2 stay open across exec, unlike the originals. When a step fails, its
  // errno goes through the status pipe to RunSandboxed, which is waiting to read it.
  if (::chdir(folder) != 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
    const int e = errno;
    (void)!::write(status, &e, sizeof e);
    ::_exit(127);
  }
  // Nothing else of the server's stays open in the program.
  ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
  // At the soft limit the kernel sends SIGXCPU, and at the hard one, a second later, SIGKILL. With
  // 20 seconds the two are 20 and 21, so a program that handles SIGXCPU still ends.
  SetLimit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpu_seconds),
           static_cast<rlim_t>(limits.cpu_seconds + 1));
  SetLimit(RLIMIT_FSIZE, limits.file_size, limits.file_size);
  SetLimit(RLIMIT_CORE, 0, 0);
#ifndef ORV_SANITIZED
  // Left out under the sanitizers, which reserve far more address space than such a limit allows.
  SetLimit(RLIMIT_AS, limits.address_space, limits.address_space);
  // No new processes or threads (the count is of the whole user's; a root
  // server's children are not held to it).
  SetLimit(RLIMIT_NPROC, 0, 0);
#endif
  ::execve(program, argv, envp);
  // Reached only when execve failed, as it does not return otherwise. When it succeeds,
  // close-on-exec shuts the status pipe and the parent reads its end instead of an error.
  const int e = errno;
  (void)!::write(status, &e, sizeof e);
  ::_exit(127);
}

std::vector<std::string> EnvironmentIn(const fs::path& folder) {
  const std::string home = folder.string();
  std::vector<std::string> env = {
      "PATH=/usr/bin:/bin", "LANG=C.UTF-8", "HOME=" + home,
      "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CONFIG_HOME=" + home + "/.config",
      "XDG_STATE_HOME=" + home + "/.local/state", "XDG_CACHE_HOME=" + home + "/.cache"};
  // A server run under the sanitizers runs the program under them too.
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  return env;
}

// The result points into `strings`, which must stay alive and unchanged while it is used. The null
// at the end is how execve finds where the list stops.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Reads what is there from `fd` into `into`, keeping at most `keep` bytes;
// false at the end of the pipe. `over` is set when more came than `keep`.
bool ReadSome(int fd, std::string& into, size_t keep, bool& over) {
  char buffer[16384];
  // Reads until the pipe is empty, so `fd` must be non-blocking or this would wait for more.
  // EAGAIN and EINTR mean that the pipe is still open; other errors count as its end.
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      // With `keep` 4096, 4000 bytes held and 200 read, there is room for 96: these are added, the
      // other 104 are dropped and `over` is set. Reading goes on after that, so that the pipe is
      // still emptied.
      const size_t room = keep > into.size() ? keep - into.size() : 0;
      into.append(buffer, std::min(room, static_cast<size_t>(n)));
      if (static_cast<size_t>(n) > room) over = true;
      continue;
    }
    if (n == 0) return false;
    return errno == EAGAIN || errno == EINTR;
  }
}

// Adds user and system time: 1.6 s and 0.5 s give 1 whole second plus 1100000 microseconds, 2.1 in
// all.
double CpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

// Writes the files, forks, learns through the status pipe whether exec worked, then collects
// output until the program ends or a limit is passed. After that the group is killed, the child
// reaped and its end sorted into a result. Returns before the exec leave `end` at NotStarted with
// the reason in `error`.
SandboxResult RunSandboxed(const fs::path& program, const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& files,
                           const fs::path& scratch, const SandboxLimits& limits) {
  SandboxResult result;
  ScratchFolder folder(scratch);
  if (folder.path().empty()) {
    result.error = "no folder can be made in " + scratch.string() + ": " + std::strerror(errno);
    return result;
  }
  for (const auto& [name, bytes] : files) {
    std::ofstream file(folder.path() / name, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The flush brings out a write error, such as a full disk, before the program starts on an
    // incomplete file.
    if (!file.flush()) {
      result.error = "cannot write " + (folder.path() / name).string();
      return result;
    }
  }

  std::vector<std::string> argv_strings = {program.string()};
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_strings = EnvironmentIn(folder.path());
  // Everything that allocates is made before the fork: in the child of a process with several
  // threads, another thread's lock on the heap could stay held for ever.
  const std::vector<char*> argv = Pointers(argv_strings), envp = Pointers(env_strings);
  const std::string program_path = program.string(), folder_path = folder.path().string();

  Fd null(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  Pipe out, err, status;
  if (null.get() < 0 || !MakePipe(out) || !MakePipe(err) || !MakePipe(status)) {
    result.error = std::string("no pipes: ") + std::strerror(errno);
    return result;
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    result.error = std::string("cannot fork: ") + std::strerror(errno);
    return result;
  }
  if (pid == 0)
    StartChild(program_path.c_str(), argv.data(), envp.data(), folder_path.c_str(), null.get(),
               out.write.get(), err.write.get(), status.write.get(), parent, limits);
  ::setpgid(pid, pid);  // also here, so that the group is there before any kill
  // The parent must drop its write ends. With its own copies open, the read of `status` below
  // would not see the end after a successful exec, nor would the output pipes come to theirs.
  out.write.Close();
  err.write.Close();
  status.write.Close();

  int exec_error = 0;
  // Waits until the child has either started the program, which closes the pipe and gives 0 bytes,
  // or sent a whole errno. In the second case the child is reaped here, since the code further
  // down is not reached.
  if (::read(status.read.get(), &exec_error, sizeof exec_error) == sizeof exec_error) {
    ::waitpid(pid, nullptr, 0);
    result.error = "cannot start " + program_path + ": " + std::strerror(exec_error);
    return result;
  }

  // A pidfd turns readable when the process ends, so one poll can wait for that and for output.
  // Where the call fails this holds -1, and the loop goes by the pipes.
  Fd process(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  for (int fd : {out.read.get(), err.read.get()}) ::fcntl(fd, F_SETFL, O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + limits.wall;
  bool out_open = true, err_open = true, ended = false, over = false, discarded = false;
  while (!ended && !over) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      over = true;
      break;
    }
    // poll passes over negative descriptors, so a pipe that has reached its end no longer wakes
    // the loop.
    pollfd fds[3] = {{process.get(), POLLIN, 0},
                     {out_open ? out.read.get() : -1, POLLIN, 0},
                     {err_open ? err.read.get() : -1, POLLIN, 0}};
    // Without a pidfd the end shows as the end of both pipes.
    if (process.get() < 0 && !out_open && !err_open) break;
    // `left` is cut down to whole milliseconds; the added one makes poll wake after the deadline
    // rather than spin just before it.
    if (::poll(fds, 3, static_cast<int>(left.count()) + 1) < 0 && errno != EINTR) break;
    if (fds[1].revents) out_open = ReadSome(out.read.get(), result.output, limits.output, over);
    if (fds[2].revents) err_open = ReadSome(err.read.get(), result.errors, kErrorsKept, discarded);
    if (fds[0].revents) ended = true;
  }
  // The whole group goes, whatever it left running.
  ::kill(-pid, SIGKILL);
  // What the program wrote just before it ended may still be in the pipes. This last read can
  // itself set `over`, and then the run counts as OverLimit although the program exited.
  if (!over) {
    if (out_open) ReadSome(out.read.get(), result.output, limits.output, over);
    if (err_open) ReadSome(err.read.get(), result.errors, kErrorsKept, discarded);
  }
  int wait_status = 0;
  rusage usage{};
  while (::wait4(pid, &wait_status, 0, &usage) < 0 && errno == EINTR) {
  }
  // Tested first, because a run stopped here was killed with SIGKILL and its wait status would
  // pass for an ordinary signal.
  if (over) {
    result.end = SandboxResult::End::OverLimit;
  } else if (WIFEXITED(wait_status)) {
    result.end = SandboxResult::End::Exited;
    result.status = WEXITSTATUS(wait_status);
  } else {
    const int signal = WTERMSIG(wait_status);
    // SIGKILL alone does not say who sent it, so the processor time decides. With a limit of 20, a
    // kill after 21 s used is the hard limit's, while one after 3 s is reported as Signalled.
    const bool limit = signal == SIGXCPU || signal == SIGXFSZ ||
                       (signal == SIGKILL && CpuSeconds(usage) >= limits.cpu_seconds);
    result.end = limit ? SandboxResult::End::OverLimit : SandboxResult::End::Signalled;
    result.status = signal;
  }
  return result;
}

// Goes by the prefix that ScratchFolder gives its folders and leaves other entries alone. A
// missing `scratch` gives an empty walk, not an exception.
void ClearScratch(const fs::path& scratch) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(scratch, ignored))
    if (entry.path().filename().string().rfind("run-", 0) == 0) fs::remove_all(entry.path(), ignored);
}

}  // namespace orv::server
