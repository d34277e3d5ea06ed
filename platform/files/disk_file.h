#pragma once
// Files on disk as the game replaces them: the place a file is replaced in,
// after the links at its name that may be followed; a new file beside it,
// put in its place in one step; a lock on that folder while a file is
// merged with what another copy of the game saved there; and regular files
// opened without blocking.
//
// A link at the name of a file the game replaces is followed only when the
// player (or root) made it, in a folder that no one else can write, and
// only to a file that is there: a link that another user planted cannot
// make the game write where it points, and no file is ever made through a
// link. Every step after the first works on the open folder, so a link
// swapped in at a name meanwhile cannot send the write elsewhere: the
// rename replaces whatever is at the name, a link included, and never
// follows it.

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace orv::disk {

// Closes a file descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor();
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The folder part of `path` ("." for a plain name, "/" at the top) and its
// last part; both joined again.
std::string FolderOf(const std::string& path);
std::string LastPartOf(const std::string& path);
std::string Join(const std::string& folder, const std::string& name);

// The errno's words ("Permission denied").
std::string Reason(int error);

// An existing regular file `name` in `folder` (AT_FDCWD: the current
// folder, or `name` is a path), opened for reading without blocking, so
// that a named pipe cannot hang the open, then switched to blocking reads;
// a link at the name is followed unless `follow` is false. -1 for anything
// else, and `why` (when given) says what: "it is not there" (errno
// ENOENT), "it is no regular file" (errno EINVAL), or the system's reason.
int OpenRegularFile(int folder, const std::string& name, std::string* why = nullptr,
                    bool follow = true);
// At most `limit` bytes of an open file; false on a read error.
bool ReadUpTo(int fd, size_t limit, std::string& bytes);

// Where a file is replaced: the folder, open, and the file's name there.
struct Place {
  Descriptor folder;
  std::string folder_path;  // for messages; the path it was opened by
  std::string name;
  std::string link;     // the first link followed, when the file is reached through one
  std::string link_at;  // the last link followed (for messages)
  std::optional<struct stat> old;  // the file there now, if any
};

// The place where `path` is replaced: the file at the path, or the file
// the links at it lead to when they may be followed. None, and `why` says
// what stops it, when the folder cannot be opened, a link may not be
// followed (another user's, in a folder others can write, leading
// nowhere, in a loop), or the name is no file's name.
std::optional<Place> PlaceOf(const std::string& path, std::string& why);
// Looks again at what is at the place's name (the file there may have been
// replaced since), without following a link there: a link that appeared
// meanwhile is replaced, not followed.
void LookAgain(Place& place);

// Writes `bytes` into a new file beside the place's file and renames it
// over that file in one step; the new file keeps the old one's permissions
// and, where the system lets it, its owner. `count` numbers the new files
// of a store. False, with the reason in `why`, when the old file is no
// regular file or may not be written, or a step fails: the old file then
// stays as it was and nothing is left beside it.
bool Replace(Place& place, const std::string& bytes, unsigned& count, std::string& why);

enum class Creation { Created, Taken, Failed };
// Makes the new file at `path` with `bytes`, written beside it and put in
// place in one step that never follows a link: a name already taken by
// anything (a file, a directory, a link, even one that leads nowhere) is
// left as it is.
Creation CreateNew(const std::string& path, const std::string& bytes, unsigned& count);

// Holds an exclusive lock on an open folder while it lives: another copy of
// the game that asks for it waits until this one is done.
class FolderLock {
 public:
  explicit FolderLock(int folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int folder_;
};

// ---- The new files' names: TARGET.orvantis-PID-N.tmp ----

std::string NewFileName(std::string_view target, pid_t pid, unsigned n);
// The target and the process of a name made by NewFileName; none for any
// other name.
struct NewFileOf {
  std::string target;
  pid_t pid = 0;
};
std::optional<NewFileOf> ParseNewFileName(std::string_view name);

}  // namespace orv::disk
