#pragma once
// Where the machine's files live. The plain store is the folders on disk
// that it is given (by default the current folder); a recording notes what
// it reads and writes, and a replay reads from the recording and writes
// into memory, never to disk.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/disk_file.h"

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
// The most of another copy's file that a merged save takes in
// (FileStore::MergeSaves): a larger file is no table of the game's, and is
// replaced as it is.
constexpr size_t kMergedFileLimit = 8192;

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
  // followed only when the player (or root) made it in a folder that no
  // one else can write, and only to a file that is there (disk_file.h):
  // the file it leads to is then replaced, beside itself, and the link
  // stays. The new file keeps the old one's permissions (and its owner,
  // where the host lets it). A file the player may not write, a link that
  // may not be followed, a failed or short write, or a name the host
  // cannot take: 61, and whoever runs the program is told why
  // (OnFileNotWritten).
  virtual void WriteWhole(const std::string& name, const std::string& bytes);

  // ---- Files that copies of the game running at once may both save ----
  // What to save when another copy saved the file since this store last
  // read or saved it: `theirs` is the file as that copy left it, `ours`
  // what this run saves, `base` the file as this store last read or saved
  // it (none when it has not).
  using Merge = std::function<std::string(const std::optional<std::string>& base,
                                          const std::string& ours, const std::string& theirs)>;
  // From now on a save of `name` takes a lock on the folder it is saved
  // in, reads the file there again and, when it is no longer as this store
  // last read or saved it, saves what `merge` makes of both. A run alone
  // saves exactly what it writes.
  void MergeSaves(const std::string& name, Merge merge);
  // What a channel reads: OpenItems, except that a file whose saves merge
  // is read whole (through ReadWhole) and kept as the base of its next save.
  std::unique_ptr<ItemReader> ReadItemsOf(const std::string& name);
  // What a channel saves: WriteWhole, or for a file whose saves merge the
  // merged save. True when the file was saved as given; false when another
  // copy's file was merged in, and the file now holds something else.
  bool Save(const std::string& name, const std::string& bytes);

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
  // Whoever runs the program is told of every file that could not be
  // written on disk, in a sentence that names the file, the folder and
  // why ("highscre.dat could not be written in /home/me/.local/share/
  // orvantis: Permission denied"). The run fails with 61 as before.
  void OnFileNotWritten(Notice notice) { not_written_ = std::move(notice); }

  // Replaces `name` (as WriteWhole does) with what `change` makes of the
  // file as it is now, under the lock of the folder it is replaced in, as
  // a merged save: another copy of the game that updates it at the same
  // time waits, and then changes this one's file. `change` gets the file's
  // first `limit` + 1 bytes (none when there is no file) and returns the
  // new contents, or none to leave the file as it is; a name that holds
  // anything but a regular file is left as it is too. True when the file
  // was replaced. Not noted in a recording: for the host's own files.
  using Change = std::function<std::optional<std::string>(const std::string* current)>;
  bool Update(const std::string& name, size_t limit, const Change& change);

  using Creation = disk::Creation;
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
  // (a run killed while it saved), and nothing else: only a regular file
  // with no other link, named TARGET.orvantis-PID-N.tmp for a TARGET that
  // `written_here` says the game writes there, owned by this user, of a
  // process that is gone and locked by no one. Returns the names removed.
  static std::vector<std::string> RemoveUnfinishedWrites(
      const std::string& directory, const std::function<bool(std::string_view target)>& written_here);

 protected:
  // The folders that files are read from, absolute, in the order they are
  // looked in: by default the current folder.
  virtual std::vector<std::string> Folders() const;
  // The save of a file whose saves merge (Save). On disk: under a lock of
  // the folder it is saved in, the file there is read again; when it is
  // there and not `base`, it is told to TookIn and `merge` makes what is
  // saved. Returns what was saved; fails as WriteWhole does. A recording
  // notes what came in and what was saved, a replay takes both from it.
  virtual std::string SaveMerged(const std::string& name, const std::string& ours,
                                 const std::optional<std::string>& base, const Merge& merge);
  // Told of another copy's file that a save takes in, before it is merged.
  virtual void TookIn(const std::string& name, const std::string& theirs) {
    (void)name;
    (void)theirs;
  }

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
  // Where `name` is replaced on disk; tells why and fails with 61 when it
  // may not be.
  disk::Place PlaceToWrite(const std::string& name);
  // Replaces the file at `place` with `bytes`; tells why and fails with 61
  // when that fails, else tells of the file written.
  void ReplaceAt(const std::string& name, disk::Place& place, const std::string& bytes);
  [[noreturn]] void NotWritten(const std::string& name, const disk::Place* place,
                               const std::string& why) const;

  struct Merging {
    Merge merge;
    std::optional<std::string> base;  // the file as last read or saved
  };

  Notice not_found_, not_written_;
  Written written_;
  unsigned new_files_ = 0;  // new files begun so far, for their names
  std::vector<std::string> read_folders_;
  std::string write_folder_;
  std::map<std::string, Merging> merges_;
};

}  // namespace orv
