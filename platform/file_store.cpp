// The files on disk, in the folders the store is given (by default the
// current one): sequential files opened for their items, screen files read
// at once and replaced at once, and the digests that recordings keep of
// larger files.

#include "platform/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "platform/item_reader.h"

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

// An existing regular file, opened without blocking so that a named pipe
// cannot hang the open, then switched to blocking reads; -1 for anything
// else (missing, a directory, a pipe, no read permission).
int OpenRegularFile(const std::string& name) {
  if (!FileStore::UsableName(name)) return -1;
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
    return fd;
  ::close(fd);
  return -1;
}

}  // namespace

bool FileStore::UsableName(const std::string& name) {
  return !name.empty() && name.find('\0') == std::string::npos;
}

uint64_t Fnv1a64(std::string_view bytes, uint64_t hash) {
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

FileDigest DigestOf(std::string_view bytes) { return {bytes.size(), Fnv1a64(bytes)}; }

std::string MissingFileNotice(const std::string& name, const std::vector<std::string>& folders) {
  std::string where;
  for (size_t i = 0; i < folders.size(); ++i)
    where += (i == 0 ? "" : i + 1 == folders.size() ? " or " : ", ") + folders[i];
  return name + " was not found in " + where;
}

void FileStore::NotFound(const std::string& name) const {
  if (not_found_ && UsableName(name)) not_found_(NoticeOfMissing(name));
  Fail(kFileNotFound);
}

std::unique_ptr<ItemReader> FileStore::OpenItems(const std::string& name) {
  const int fd = OpenRegularFile(PathToRead(name));
  std::FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
  if (!file) {
    if (fd >= 0) ::close(fd);
    NotFound(name);
  }
  return std::make_unique<ItemReader>(file);
}

std::optional<FileDigest> FileStore::DigestOnDisk(const std::string& name) const {
  Descriptor file(OpenRegularFile(PathToRead(name)));
  if (file.get() < 0) return std::nullopt;
  FileDigest digest{0, kFnvOffset};
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return digest;
    digest.size += static_cast<uint64_t>(n);
    digest.hash = Fnv1a64(std::string_view(buffer, static_cast<size_t>(n)), digest.hash);
  }
}

std::string FileStore::ReadWhole(const std::string& name, size_t max_bytes) {
  Descriptor file(OpenRegularFile(PathToRead(name)));
  if (file.get() < 0) NotFound(name);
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

void FileStore::WriteWhole(const std::string& name, const std::string& bytes) {
  if (!UsableName(name)) Fail(kDiskFull);
  const std::string path = PathToWrite(name);
  const std::string temporary = TemporaryNameFor(path);
  Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (file.get() < 0) Fail(kDiskFull);
  bool written = WriteAll(file.get(), bytes) && ::fsync(file.get()) == 0;
  written = file.Close() && written;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    Fail(kDiskFull);
  }
  // Make the rename itself durable; a failure here loses nothing written.
  Descriptor directory(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) ::fsync(directory.get());
}

}  // namespace orv
