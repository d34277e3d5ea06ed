#pragma once
// Where the machine's files live. The plain store is the folders on disk
// that it is given (by default the current folder); a recording notes what
// it reads and writes, and a replay reads from the recording and writes
// into memory, never to disk.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class ItemReader;

// A file's size and FNV-1a 64 hash.
struct FileDigest {
  uint64_t size = 0;
  uint64_t hash = 0;
  bool operator==(const FileDigest&) const = default;
};

// FNV-1a 64, continued from `hash` (start with kFnvOffset).
constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
uint64_t Fnv1a64(std::string_view bytes, uint64_t hash = kFnvOffset);
FileDigest DigestOf(std::string_view bytes);

// "loading.ary was not found in /home/me/game": the file and the folders it
// was looked for in, in the order they were searched.
std::string MissingFileNotice(const std::string& name, const std::vector<std::string>& folders);

// The most that is read of a file item by item, or hashed: sixteen times
// the game's largest data file (menufont.ary, 65 945 bytes). What lies
// beyond is never read, as if the file ended there, so that no file,
// however large, holds a run up for more than a moment.
constexpr size_t kFileReadLimit = size_t{1} << 20;

class FileStore {
 public:
  virtual ~FileStore() = default;

  // A file to read item by item, at most its first kFileReadLimit bytes.
  // Missing, no regular file, or a name the host cannot take (empty, a NUL
  // in it): 53.
  virtual std::unique_ptr<ItemReader> OpenItems(const std::string& name);
  // At most `max_bytes` of a file, read at once: 53 when missing.
  virtual std::string ReadWhole(const std::string& name, size_t max_bytes);
  // Replaces the file in one step: the new contents are written to a new
  // file beside it, which is then renamed over it, so that a failed write
  // never leaves a half-written file behind. A link at the name is
  // followed: the file it leads to is replaced, beside itself, and the link
  // stays. The new file keeps the old one's permissions (and its owner,
  // where the host lets it). A file the player may not write, a failed or
  // short write, or a name the host cannot take: 61.
  virtual void WriteWhole(const std::string& name, const std::string& bytes);

  // Whoever runs the program (main, which says it on standard error) is
  // told of every file to read that this store could not open, in a
  // sentence that names the file and the folders it was looked for in.
  // The run itself does not change: it fails with 53 as before.
  using Notice = std::function<void(const std::string& notice)>;
  void OnFileNotFound(Notice notice) { not_found_ = std::move(notice); }
  // Whoever runs the program is told of every file that WriteWhole put in
  // place on disk, by the name the game gave it, once it is there (the
  // browser's page then persists the player's folder). A failed write is
  // not told: the game sees its 61.
  using Written = std::function<void(const std::string& name)>;
  void OnFileWritten(Written written) { written_ = std::move(written); }

  enum class Creation { Created, Taken, Failed };
  // Makes the new file `name` with `bytes`, written beside it and then put
  // in place in one step that never follows a link: a name already taken
  // by anything (a file, a directory, a link, even one that leads nowhere)
  // is left as it is. `name` is taken as it is, not in the store's folders.
  Creation CreateNew(const std::string& name, const std::string& bytes);

  // Where the files are (file_store_folders.cpp): a file is read from the
  // first folder of `read` that has something by its name (the player's
  // folder, then the data folder), and written into `write`, which is made
  // with its parents at the first write. Until then both are the current
  // folder, and names are taken as they are.
  void UseFolders(std::vector<std::string> read, std::string write);

  // Not empty and without a NUL (which would cut the name short).
  static bool UsableName(const std::string& name);
  // The digest of a file's first kFileReadLimit bytes on disk, read in
  // pieces from where OpenItems would read it; none when it cannot be read
  // as OpenItems would.
  std::optional<FileDigest> DigestOnDisk(const std::string& name) const;

  // Removes from `directory` the new files of writes that never finished
  // (a run killed while it saved): only files of the names this store
  // gives them, of processes that are gone, and that no one is writing.
  // Returns the names removed.
  static std::vector<std::string> RemoveUnfinishedWrites(const std::string& directory);

 protected:
  // The folders that files are read from, absolute, in the order they are
  // looked in: by default the current folder.
  virtual std::vector<std::string> Folders() const;

 private:
  class NewFile;
  // Tells of `name` (when it is a name at all) and fails with 53.
  [[noreturn]] void NotFound(const std::string& name) const;
  // The sentence that tells of `name`, a file to read that is not there or
  // is no file that can be read.
  std::string NoticeOfMissing(const std::string& name) const;
  // Where `name` is read from and written to.
  std::string PathToRead(const std::string& name) const;
  std::string PathToWrite(const std::string& name) const;

  Notice not_found_;
  Written written_;
  unsigned new_files_ = 0;  // new files begun so far, for their names
  std::vector<std::string> read_folders_;
  std::string write_folder_;
};

}  // namespace orv
