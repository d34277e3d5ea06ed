#pragma once
// What a folder holds, to see that a run wrote only where it should.

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace orv {

// Every file below `root` with its contents, by its path from there.
inline std::map<std::string, std::string> FilesBelow(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    files[std::filesystem::relative(entry.path(), root).string()] = all.str();
  }
  return files;
}

// The files added or changed from one look to the next, then those removed.
inline std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                        const std::map<std::string, std::string>& after) {
  std::vector<std::string> changed;
  for (const auto& [name, contents] : after)
    if (auto it = before.find(name); it == before.end() || it->second != contents) changed.push_back(name);
  for (const auto& [name, contents] : before)
    if (!after.count(name)) changed.push_back(name + " (removed)");
  return changed;
}

// Gives or takes away the write permissions of `root` and of everything
// below it (as an installed game's folders have none).
inline void SetWritable(const std::filesystem::path& root, bool writable) {
  namespace fs = std::filesystem;
  const auto change = writable ? fs::perm_options::add : fs::perm_options::remove;
  const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  fs::permissions(root, write, change);
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (!entry.is_symlink()) fs::permissions(entry.path(), write, change);
}

}  // namespace orv
