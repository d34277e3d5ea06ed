// Whole files, for the screen files: read at once, and replaced at once so
// that a failed write never leaves a half-written file behind.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"

namespace orv {

namespace {

// Closes a file descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool Close() {  // false when the last write-back failed
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string DirectoryOf(const std::string& name) {
  size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// A name for the new contents next to the file they will replace.
std::string TemporaryNameFor(const std::string& name) {
  static unsigned counter = 0;
  return name + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

}  // namespace

std::string Files::ReadWhole(const std::string& name, size_t max_bytes) {
  // Non-blocking, so that a named pipe cannot hang the open.
  Descriptor file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info;
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
    Fail(kFileNotFound);
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < max_bytes) {
    ssize_t n = ::read(file.get(), buffer, std::min(sizeof buffer, max_bytes - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end, or a read error: the caller sees a short file
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

void Files::WriteWhole(const std::string& name, const std::string& bytes) {
  const std::string temporary = TemporaryNameFor(name);
  Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (file.get() < 0) Fail(kDiskFull);
  bool written = WriteAll(file.get(), bytes) && ::fsync(file.get()) == 0;
  written = file.Close() && written;
  if (!written || std::rename(temporary.c_str(), name.c_str()) != 0) {
    ::unlink(temporary.c_str());
    Fail(kDiskFull);
  }
  // Make the rename itself durable; a failure here loses nothing written.
  Descriptor directory(::open(DirectoryOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) ::fsync(directory.get());
}

}  // namespace orv
