// Files on disk as the game replaces them (disk_file.h): the place after
// the links that may be followed, the new file beside it, the folder's
// lock, and regular files opened without blocking.

#include "platform/files/disk_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace orv::disk {

namespace {

// Links followed at most one after the other, as the system does.
constexpr int kMostLinks = 40;

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int OpenFolder(int at, const std::string& path) {
  return ::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Why the link `info` in `folder` may not be followed; empty when it may:
// the player or root made it, and the folder is the player's or root's,
// and no one else may write it.
std::string LinkRefused(int folder, const struct stat& info, const std::string& link) {
  const uid_t me = ::geteuid();
  if (info.st_uid != me && info.st_uid != 0)
    return "the link " + link +
           " was made by another user: the game writes only through links that the player or "
           "root made";
  struct stat around;
  if (::fstat(folder, &around) != 0) return Reason(errno);
  if ((around.st_uid != me && around.st_uid != 0) || (around.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return "the link " + link +
           " is in a folder that other users can write: the game follows a link only in a "
           "folder that is the player's alone";
  return "";
}

std::optional<std::string> LinkTarget(int folder, const std::string& name, const struct stat& info) {
  std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4095) + 1, '\0');
  const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<size_t>(length) >= target.size()) return std::nullopt;
  target.resize(static_cast<size_t>(length));
  return target;
}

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

constexpr std::string_view kNewFileMark = ".orvantis-";
constexpr std::string_view kNewFileEnd = ".tmp";

// A new file beside a target, for contents that are to take its place.
// Its name tells the process that writes it, and it is locked while it is
// written, so that the start of another run leaves it alone. It is removed
// again unless it was put in place.
class NewFile {
 public:
  NewFile(int folder, const std::string& target, unsigned& count) : folder_(folder) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = NewFileName(target, ::getpid(), ++count);
      const int fd =
          ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno == EEXIST) continue;  // another store of this process has it
      if (fd < 0) {
        error_ = errno;
        return;
      }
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
    error_ = EEXIST;
  }
  ~NewFile() {
    if (fd_ < 0) return;
    if (!placed_) ::unlinkat(folder_, name_.c_str(), 0);
    ::close(fd_);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  bool made() const { return fd_ >= 0; }
  int error() const { return error_; }
  int fd() const { return fd_; }
  const std::string& name() const { return name_; }
  // Writes the contents and makes them durable.
  bool Write(const std::string& bytes) { return WriteAll(fd_, bytes) && ::fsync(fd_) == 0; }
  void Placed() { placed_ = true; }

 private:
  int folder_;
  int fd_ = -1;
  int error_ = 0;
  std::string name_;
  bool placed_ = false;
};

}  // namespace

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LastPartOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string Reason(int error) { return std::strerror(error); }

int OpenRegularFile(int folder, const std::string& name, std::string* why, bool follow) {
  const int fd = ::openat(folder, name.c_str(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    if (why) *why = errno == ENOENT ? "it is not there" : Reason(errno);
    return -1;
  }
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
    return fd;
  if (why) *why = "it is no regular file";
  ::close(fd);
  errno = EINVAL;
  return -1;
}

bool ReadUpTo(int fd, size_t limit, std::string& bytes) {
  char buffer[65536];
  while (bytes.size() < limit) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

std::optional<Place> PlaceOf(const std::string& path, std::string& why) {
  Place place;
  place.folder_path = FolderOf(path);
  place.name = LastPartOf(path);
  if (place.name.empty() || place.name == "." || place.name == "..") {
    why = "it is no file's name";
    return std::nullopt;
  }
  place.folder = Descriptor(OpenFolder(AT_FDCWD, place.folder_path));
  if (place.folder.get() < 0) {
    why = "the folder cannot be opened: " + Reason(errno);
    return std::nullopt;
  }
  for (int links = 0;; ++links) {
    struct stat info;
    const std::string here = Join(place.folder_path, place.name);
    if (::fstatat(place.folder.get(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT && links == 0) return place;  // a new file
      why = errno == ENOENT ? "the link " + place.link_at + " leads to " + here +
                                  ", which is not there: the game makes no file through a link"
                            : Reason(errno);
      return std::nullopt;
    }
    if (!S_ISLNK(info.st_mode)) {
      place.old = info;
      return place;
    }
    if (links == kMostLinks) {
      why = Reason(ELOOP);
      return std::nullopt;
    }
    if (std::string refused = LinkRefused(place.folder.get(), info, here); !refused.empty()) {
      why = refused;
      return std::nullopt;
    }
    const std::optional<std::string> target = LinkTarget(place.folder.get(), place.name, info);
    if (!target) {
      why = "the link " + here + " cannot be read: " + Reason(errno);
      return std::nullopt;
    }
    if (links == 0) place.link = here;
    // Where it leads, for messages: relative to the link's folder.
    const std::string there =
        target->front() == '/'
            ? *target
            : std::filesystem::path(Join(place.folder_path, *target)).lexically_normal().string();
    Descriptor next(OpenFolder(place.folder.get(), FolderOf(*target)));
    if (next.get() < 0) {
      why = errno == ENOENT ? "the link " + here + " leads to " + there +
                                  ", which is not there: the game makes no file through a link"
                            : "the link " + here + " leads into a folder that cannot be opened: " +
                                  Reason(errno);
      return std::nullopt;
    }
    place.link_at = here;
    place.folder = std::move(next);
    place.folder_path = FolderOf(there);
    place.name = LastPartOf(*target);
    if (place.name.empty() || place.name == "." || place.name == "..") {
      why = "the link " + here + " leads to " + *target + ", which is no file's name";
      return std::nullopt;
    }
  }
}

void LookAgain(Place& place) {
  struct stat info;
  if (::fstatat(place.folder.get(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISLNK(info.st_mode))
    place.old = info;
  else
    place.old.reset();
}

bool Replace(Place& place, const std::string& bytes, unsigned& count, std::string& why) {
  const int folder = place.folder.get();
  if (place.old) {
    if (!S_ISREG(place.old->st_mode)) {
      why = "it is no regular file";
      return false;
    }
    // A file no one may write counts as write-protected for the superuser
    // too, who could write it anyway.
    if ((place.old->st_mode & 0222) == 0) {
      why = "it is write-protected";
      return false;
    }
    if (::faccessat(folder, place.name.c_str(), W_OK, AT_EACCESS) != 0) {
      why = Reason(errno);
      return false;
    }
  }
  NewFile file(folder, place.name, count);
  if (!file.made()) {
    why = Reason(file.error());
    return false;
  }
  if (place.old) {
    // The owner first: a change of owner may clear the set-id bits.
    if (place.old->st_uid != ::geteuid() || place.old->st_gid != ::getegid())
      (void)::fchown(file.fd(), place.old->st_uid, place.old->st_gid);
    if (::fchmod(file.fd(), place.old->st_mode & 07777) != 0) {
      why = Reason(errno);
      return false;
    }
  }
  if (!file.Write(bytes) || ::renameat(folder, file.name().c_str(), folder, place.name.c_str()) != 0) {
    why = Reason(errno);
    return false;
  }
  file.Placed();
  ::fsync(folder);  // the rename made durable; a failure here loses nothing written
  return true;
}

Creation CreateNew(const std::string& path, const std::string& bytes, unsigned& count) {
  const std::string name = LastPartOf(path);
  if (name.empty() || name == "." || name == "..") return Creation::Failed;
  Descriptor folder(OpenFolder(AT_FDCWD, FolderOf(path)));
  if (folder.get() < 0) return Creation::Failed;
  struct stat info;
  if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return Creation::Taken;
  NewFile file(folder.get(), name, count);
  if (!file.made() || !file.Write(bytes)) return Creation::Failed;
  // Put in place only while the name is free, without following a link
  // there; where the file system cannot rename so, a second link to the
  // new file does the same.
#ifdef RENAME_NOREPLACE
  int placed = ::renameat2(folder.get(), file.name().c_str(), folder.get(), name.c_str(),
                           RENAME_NOREPLACE);
#else
  int placed = -1;  // the browser's file system: no such rename
  errno = ENOSYS;
#endif
  if (placed != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP))
    placed = ::linkat(folder.get(), file.name().c_str(), folder.get(), name.c_str(), 0);
  if (placed != 0) return errno == EEXIST ? Creation::Taken : Creation::Failed;
  file.Placed();
  ::unlinkat(folder.get(), file.name().c_str(), 0);  // the second link, when it was one
  ::fsync(folder.get());
  return Creation::Created;
}

FolderLock::FolderLock(int folder) : folder_(folder) {
  while (::flock(folder_, LOCK_EX) != 0 && errno == EINTR) {
  }
}

FolderLock::~FolderLock() { ::flock(folder_, LOCK_UN); }

std::string NewFileName(std::string_view target, pid_t pid, unsigned n) {
  return std::string(target)
      .append(kNewFileMark)
      .append(std::to_string(pid))
      .append("-")
      .append(std::to_string(n))
      .append(kNewFileEnd);
}

std::optional<NewFileOf> ParseNewFileName(std::string_view name) {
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
  name.remove_suffix(kNewFileMark.size());
  return NewFileOf{std::string(name), static_cast<pid_t>(*pid)};
}

}  // namespace orv::disk
