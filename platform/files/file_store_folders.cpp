// The folders of a file store: where each file is read from and written to,
// and how a file that is not there is told of.

#include <sys/stat.h>

#include <filesystem>

#include "platform/files/file_store.h"
#include "platform/files/game_folders.h"

namespace orv {

namespace {

std::string Join(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

bool SomethingAt(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

void FileStore::UseFolders(std::vector<std::string> read, std::string write) {
  read_folders_ = std::move(read);
  write_folder_ = std::move(write);
}

std::vector<std::string> FileStore::Folders() const {
  if (!read_folders_.empty()) return read_folders_;
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return {error ? std::string(".") : here.string()};
}

std::string FileStore::PathToRead(const std::string& name) const {
  for (const std::string& folder : read_folders_)
    if (const std::string path = Join(folder, name); SomethingAt(path)) return path;
  return read_folders_.empty() ? name : Join(read_folders_.back(), name);
}

std::string FileStore::PathToWrite(const std::string& name) const {
  return write_folder_.empty() ? name : Join(write_folder_, name);
}

std::string FileStore::NoticeOfMissing(const std::string& name) const {
  // Something by that name that is no readable regular file (a folder, a
  // pipe, a file without read permission) is said to be so.
  const std::vector<std::string> folders = Folders();
  for (const std::string& folder : folders)
    if (SomethingAt(Join(folder, name))) return name + " in " + folder + " is no file that can be read";
  return MissingFileNotice(name, folders);
}

}  // namespace orv
