// What the file store writes on disk: files replaced in one step, the
// saves that merge with what another copy of the game saved meanwhile,
// new files that never replace anything, and what is said when a file
// cannot be written.

#include <fcntl.h>

#include <filesystem>
#include <string>

#include "platform/core/errors.h"
#include "platform/files/file_store.h"
#include "platform/files/game_folders.h"
#include "platform/files/item_reader.h"

namespace orv {

namespace {

// The file at `place` as another copy may have left it: none when there
// is none, or when it is no regular file or larger than `limit`.
std::optional<std::string> ReadTheirs(const disk::Place& place, size_t limit) {
  if (!place.old || !S_ISREG(place.old->st_mode)) return std::nullopt;
  disk::Descriptor file(disk::OpenRegularFile(place.folder.get(), place.name, nullptr, false));
  std::string bytes;
  // One byte more than the limit is asked for, so that a file that just fits can be told from a
  // larger one: with a limit of 8192, a file of 8192 bytes is returned whole, while a longer one
  // yields 8193 bytes and counts as none.
  if (file.get() < 0 || !disk::ReadUpTo(file.get(), limit + 1, bytes) || bytes.size() > limit)
    return std::nullopt;
  return bytes;
}

}  // namespace

void FileStore::NotWritten(const std::string& name, const disk::Place* place,
                           const std::string& why) const {
  if (not_written_) {
    const std::string path = write_folder_.empty() ? name : disk::Join(write_folder_, name);
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(disk::FolderOf(path), error);
    std::string sentence = disk::LastPartOf(path);
    sentence.append(" could not be written in ").append(folder.lexically_normal().string());
    if (place && !place->link.empty())
      sentence.append(" (its link leads to ")
          .append(disk::Join(place->folder_path, place->name))
          .append(")");
    not_written_(sentence.append(": ").append(why));
  }
  Fail(kDiskFull);
}

// The folders are made before the place is looked up, since the file's folder has to be there by
// then. An unusable name fails without a notice; the other failures here go through NotWritten.
disk::Place FileStore::PlaceToWrite(const std::string& name) {
  if (!UsableName(name)) Fail(kDiskFull);
  if (!write_folder_.empty() && !MakeFolders(write_folder_))
    NotWritten(name, nullptr, "the folder could not be made: " + disk::Reason(errno));
  std::string why;
  std::optional<disk::Place> place = disk::PlaceOf(PathToWrite(name), why);
  if (!place) NotWritten(name, nullptr, why);
  return std::move(*place);
}

void FileStore::ReplaceAt(const std::string& name, disk::Place& place, const std::string& bytes) {
  std::string why;
  if (!disk::Replace(place, bytes, new_files_, why)) NotWritten(name, &place, why);
  // Reached only after the file is in place, because NotWritten does not return.
  if (written_) written_(name);
}

void FileStore::WriteWhole(const std::string& name, const std::string& bytes) {
  disk::Place place = PlaceToWrite(name);
  ReplaceAt(name, place, bytes);
}

void FileStore::MergeSaves(const std::string& name, Merge merge) {
  // Setting a merge again for the same name keeps the base already noted; a new name starts
  // without one.
  merges_[name].merge = std::move(merge);
}

std::unique_ptr<ItemReader> FileStore::ReadItemsOf(const std::string& name) {
  auto merging = merges_.find(name);
  if (merging == merges_.end()) return OpenItems(name);
  std::string bytes = ReadWhole(name, kFileReadLimit);
  // When ReadWhole fails, this is not reached, and the base of an earlier read or save stays.
  merging->second.base = bytes;
  return std::make_unique<ItemReader>(std::move(bytes));
}

bool FileStore::Save(const std::string& name, const std::string& bytes) {
  auto merging = merges_.find(name);
  if (merging == merges_.end()) {
    WriteWhole(name, bytes);
    return true;
  }
  std::string saved = SaveMerged(name, bytes, merging->second.base, merging->second.merge);
  const bool as_given = saved == bytes;
  // The base becomes what is now on disk, not what the caller gave. If another copy's file was
  // merged into M, the next save finds M there, sees it equal to the base and saves its own bytes
  // unmerged.
  merging->second.base = std::move(saved);
  return as_given;
}

std::string FileStore::SaveMerged(const std::string& name, const std::string& ours,
                                  const std::optional<std::string>& base, const Merge& merge) {
  disk::Place place = PlaceToWrite(name);
  // Another copy that saves now waits here until this one's file is in
  // place, and then reads it.
  disk::FolderLock lock(place.folder.get());
  // The place had to be found first, as the lock is taken on its folder. While this copy waited
  // for the lock, another may have replaced the file, so what was learned about it before is out
  // of date.
  disk::LookAgain(place);
  std::string saved = ours;
  // An empty base differs from any contents, so a file that this store has not yet read or saved
  // is merged too. Where ReadTheirs gives none, `ours` goes in unchanged.
  if (std::optional<std::string> theirs = ReadTheirs(place, kMergedFileLimit); theirs && theirs != base) {
    TookIn(name, *theirs);
    saved = merge(base, ours, *theirs);
  }
  ReplaceAt(name, place, saved);
  return saved;
}

bool FileStore::Update(const std::string& name, size_t limit, const Change& change) {
  disk::Place place = PlaceToWrite(name);
  disk::FolderLock lock(place.folder.get());
  disk::LookAgain(place);
  if (place.old && !S_ISREG(place.old->st_mode)) return false;
  std::optional<std::string> current;
  if (place.old) {
    disk::Descriptor file(disk::OpenRegularFile(place.folder.get(), place.name, nullptr, false));
    std::string bytes;
    // Unlike in a merged save, a file that cannot be read stops the update here, so that `change`
    // does not take it for a missing one and replace it.
    if (file.get() < 0 || !disk::ReadUpTo(file.get(), limit + 1, bytes))
      NotWritten(name, &place, "it cannot be read: " + disk::Reason(errno));
    current = std::move(bytes);
  }
  // `change` runs with the lock held, and its pointer is good just for the length of the call.
  const std::optional<std::string> updated = change(current ? &*current : nullptr);
  if (!updated) return false;
  ReplaceAt(name, place, *updated);
  return true;
}

FileStore::Creation FileStore::CreateNew(const std::string& name, const std::string& bytes) {
  if (!UsableName(name)) return Creation::Failed;
  return disk::CreateNew(name, bytes, new_files_);
}

}  // namespace orv
