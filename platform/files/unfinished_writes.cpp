// The clean-up at the start of a run: the new files of saves that a killed
// run left behind, and only those.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/files/file_store.h"

namespace orv {

namespace {

bool ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The leftover `name` in `folder` may go: a regular file with no other
// name (a hard link's name is no leftover), this user's, that no one has
// locked, and that the name still names.
bool MayRemove(int folder, const std::string& name) {
  disk::Descriptor file(
      ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info, now;
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_nlink != 1 || info.st_uid != ::geteuid())
    return false;
  // A write still going on holds its lock; a file system without locks
  // leaves the process's id in the name to tell.
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
  return ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(info, now);
}

}  // namespace

std::vector<std::string> FileStore::RemoveUnfinishedWrites(
    const std::string& directory, const std::function<bool(std::string_view target)>& written_here) {
  std::vector<std::string> removed;
  disk::Descriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return removed;
  std::error_code error;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    const std::optional<disk::NewFileOf> left = disk::ParseNewFileName(name);
    if (!left || !written_here(left->target) || !ProcessGone(left->pid)) continue;
    if (MayRemove(folder.get(), name) && ::unlinkat(folder.get(), name.c_str(), 0) == 0)
      removed.push_back(name);
  }
  std::sort(removed.begin(), removed.end());
  return removed;
}

}  // namespace orv
