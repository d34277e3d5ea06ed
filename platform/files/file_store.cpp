// The files on disk, in the folders the store is given (by default the
// current one): sequential files opened for their items, screen files read
// at once and replaced at once, and the digests that recordings keep of
// larger files.

#include "platform/files/file_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/errors.h"
#include "platform/files/item_reader.h"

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

// Makes a rename or a new name in the directory of `name` durable; a
// failure here loses nothing written.
void SyncDirectoryOf(const std::string& name) {
  Descriptor directory(::open(DirectoryOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) ::fsync(directory.get());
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

// Where the links at `name` lead in the end: the name itself when it is
// no link (or nothing yet). None for a loop of links.
std::optional<std::string> FollowLinks(std::string name) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) return std::nullopt;
    target.resize(static_cast<size_t>(length));
    name = target[0] == '/' ? target : DirectoryOf(name) + "/" + target;
  }
  return std::nullopt;
}

// The player may write the existing file: a regular file with a write
// permission that applies to the player. A file no one may write counts
// as write-protected for the superuser too, who could write it anyway.
bool MayReplace(const std::string& name, const struct stat& info) {
  return S_ISREG(info.st_mode) && (info.st_mode & 0222) != 0 &&
         ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0;
}

// ---- The names of new files: TARGET.orvantis-PID-N.tmp ----

constexpr std::string_view kNewFileMark = ".orvantis-";
constexpr std::string_view kNewFileEnd = ".tmp";

bool PlainNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

// A decimal number without leading zeros from 1 to `max`.
std::optional<int64_t> PositiveNumber(std::string_view text, int64_t max) {
  if (text.empty() || text.size() > 10 || text[0] == '0') return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value <= max ? std::optional<int64_t>(value) : std::nullopt;
}

// The process that made the new file `name` (a plain file name), when it
// is one of this store's.
std::optional<pid_t> WriterOf(std::string_view name) {
  if (!std::all_of(name.begin(), name.end(), PlainNameByte) || !name.ends_with(kNewFileEnd))
    return std::nullopt;
  name.remove_suffix(kNewFileEnd.size());
  const size_t count_dash = name.rfind('-');
  if (count_dash == std::string_view::npos ||
      !PositiveNumber(name.substr(count_dash + 1), int64_t{1} << 31))
    return std::nullopt;
  name = name.substr(0, count_dash);
  const size_t pid_dash = name.rfind('-');
  if (pid_dash == std::string_view::npos) return std::nullopt;
  const std::optional<int64_t> pid =
      PositiveNumber(name.substr(pid_dash + 1), (int64_t{1} << 31) - 1);
  name = name.substr(0, pid_dash + 1);
  if (!pid || !name.ends_with(kNewFileMark) || name.size() == kNewFileMark.size())
    return std::nullopt;
  return static_cast<pid_t>(*pid);
}

bool ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

// A new file beside `target`, for contents that are to take its place.
// Its name tells the process that writes it, and it is locked while it is
// written, so that the start of another run leaves it alone
// (RemoveUnfinishedWrites). It is removed again unless it was put in place.
class FileStore::NewFile {
 public:
  NewFile(const std::string& target, unsigned& count) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = target + std::string(kNewFileMark) + std::to_string(::getpid()) + "-" +
                         std::to_string(++count) + std::string(kNewFileEnd);
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno == EEXIST) continue;  // another store of this process has it
      if (fd < 0) return;
      // Where the file system has no locks, the process id in the name
      // still keeps other runs away.
      ::flock(fd, LOCK_EX);
      struct stat info;
      if (::fstat(fd, &info) == 0 && info.st_nlink > 0) {
        fd_ = fd;
        name_ = std::move(name);
        return;
      }
      ::close(fd);  // taken for a leftover before it was locked: another name
    }
  }
  ~NewFile() {
    if (fd_ < 0) return;
    if (!placed_) ::unlink(name_.c_str());
    ::close(fd_);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  bool made() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& name() const { return name_; }
  // Writes the contents and makes them durable.
  bool Write(const std::string& bytes) { return WriteAll(fd_, bytes) && ::fsync(fd_) == 0; }
  void Placed() { placed_ = true; }

 private:
  int fd_ = -1;
  std::string name_;
  bool placed_ = false;
};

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
  return std::make_unique<ItemReader>(file, kFileReadLimit);
}

std::optional<FileDigest> FileStore::DigestOnDisk(const std::string& name) const {
  Descriptor file(OpenRegularFile(PathToRead(name)));
  if (file.get() < 0) return std::nullopt;
  FileDigest digest{0, kFnvOffset};
  char buffer[65536];
  while (digest.size < kFileReadLimit) {
    const size_t wanted = std::min(sizeof buffer, static_cast<size_t>(kFileReadLimit - digest.size));
    ssize_t n = ::read(file.get(), buffer, wanted);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    digest.size += static_cast<uint64_t>(n);
    digest.hash = Fnv1a64(std::string_view(buffer, static_cast<size_t>(n)), digest.hash);
  }
  return digest;
}

std::string FileStore::ReadWhole(const std::string& name, size_t max_bytes) {
  Descriptor file(OpenRegularFile(PathToRead(name)));
  if (file.get() < 0) NotFound(name);
  std::string bytes;
  // Made at its size at once: a string that grows holds up to three times
  // its bytes while it moves them.
  struct stat info;
  if (::fstat(file.get(), &info) == 0 && info.st_size > 0)
    bytes.reserve(std::min(max_bytes, static_cast<size_t>(info.st_size)));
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
  const std::optional<std::string> target = FollowLinks(PathToWrite(name));
  if (!target) Fail(kDiskFull);
  struct stat old;
  const bool replacing = ::stat(target->c_str(), &old) == 0;
  if (replacing && !MayReplace(*target, old)) Fail(kDiskFull);
  NewFile file(*target, new_files_);
  if (!file.made()) Fail(kDiskFull);
  if (replacing) {
    // The owner first: a change of owner may clear the set-id bits.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
      (void)::fchown(file.fd(), old.st_uid, old.st_gid);
    if (::fchmod(file.fd(), old.st_mode & 07777) != 0) Fail(kDiskFull);
  }
  if (!file.Write(bytes) || std::rename(file.name().c_str(), target->c_str()) != 0)
    Fail(kDiskFull);
  file.Placed();
  SyncDirectoryOf(*target);
  if (written_) written_(name);
}

FileStore::Creation FileStore::CreateNew(const std::string& name, const std::string& bytes) {
  if (!UsableName(name)) return Creation::Failed;
  struct stat info;
  if (::lstat(name.c_str(), &info) == 0) return Creation::Taken;
  NewFile file(name, new_files_);
  if (!file.made() || !file.Write(bytes)) return Creation::Failed;
  // Put in place only while the name is free, without following a link
  // there; where the file system cannot rename so, a second link to the
  // new file does the same.
#ifdef RENAME_NOREPLACE
  int placed = ::renameat2(AT_FDCWD, file.name().c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
#else
  int placed = -1;  // the browser's file system: no such rename
  errno = ENOSYS;
#endif
  if (placed != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP))
    placed = ::link(file.name().c_str(), name.c_str());
  if (placed != 0) return errno == EEXIST ? Creation::Taken : Creation::Failed;
  file.Placed();
  ::unlink(file.name().c_str());  // the second link, when it was one; else gone already
  SyncDirectoryOf(name);
  return Creation::Created;
}

std::vector<std::string> FileStore::RemoveUnfinishedWrites(const std::string& directory) {
  std::vector<std::string> removed;
  std::error_code error;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    const std::optional<pid_t> writer = WriterOf(name);
    if (!writer || !ProcessGone(*writer)) continue;
    const std::string path = it->path().string();
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
    if (::unlink(path.c_str()) == 0) removed.push_back(name);
  }
  std::sort(removed.begin(), removed.end());
  return removed;
}

}  // namespace orv
