// The search for the game's data folder and the player's folder.

#include "platform/files/game_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace orv {

namespace fs = std::filesystem;

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// `path` made absolute against `base`, without . and .. parts, and with its
// links resolved as far as it exists.
std::string Absolute(const std::string& path, const std::string& base) {
  std::error_code error;
  fs::path absolute = fs::path(base) / path;
  fs::path resolved = fs::weakly_canonical(absolute, error);
  return (error ? absolute.lexically_normal() : resolved).string();
}

bool HoldsData(const std::string& folder) {
  struct stat info;
  return ::stat((fs::path(folder) / kDataMarker).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A folder that is the player's alone: this user owns it, no one else may
// write it (no write permission for its group or others: a folder such as
// /tmp, where anyone may make files, is no one's own), and it can be
// written.
bool PlayersOwnFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && WritableFolder(path);
}

void AddOnce(std::vector<std::string>& folders, const std::string& folder) {
  if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
    folders.push_back(folder);
}

}  // namespace

FolderSearch SearchOfThisProcess(const std::string& data_option,
                                 const std::string& installed_data) {
  FolderSearch search;
  search.data_option = data_option;
  search.installed_data = installed_data;
  std::error_code error;
  const fs::path current = fs::current_path(error);
  search.current = error ? "." : current.string();
  const fs::path executable = fs::canonical("/proc/self/exe", error);
  if (!error) search.executable = executable.string();
  search.xdg_data_home = Environment("XDG_DATA_HOME");
  search.home = HomeFolder();
  return search;
}

std::string HomeFolder() {
  const std::string home = Environment("HOME");
  if (!home.empty() && home.front() == '/') return home;
  if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir && user->pw_dir[0] == '/')
    return user->pw_dir;
  return "";
}

std::string XdgFolder(const std::string& variable, const std::string& home, const std::string& in_home) {
  if (!variable.empty() && variable.front() == '/') return fs::path(variable).lexically_normal().string();
  if (!home.empty() && home.front() == '/') return (fs::path(home) / in_home).lexically_normal().string();
  return "";
}

std::string PlayerFolderOf(const std::string& xdg_data_home, const std::string& home) {
  const std::string base = XdgFolder(xdg_data_home, home, ".local/share");
  return base.empty() ? "" : (fs::path(base) / "orvantis").string();
}

bool WritableFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
         ::access(path.c_str(), W_OK | X_OK) == 0;
}

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) errno = ENOTDIR;
    return S_ISDIR(info.st_mode);
  }
  const fs::path parent = fs::path(path).lexically_normal().parent_path();
  if (!parent.empty() && parent != fs::path(path) && !MakeFolders(parent.string())) return false;
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

GameFolders FindGameFolders(const FolderSearch& search) {
  GameFolders found;
  std::string installed;  // the installed data folder beside the executable
  if (!search.data_option.empty()) {
    found.data = Absolute(search.data_option, search.current);
    found.searched = {found.data};
  } else {
    AddOnce(found.searched, search.current);
    if (!search.executable.empty()) {
      const fs::path beside = fs::path(search.executable).parent_path();
      AddOnce(found.searched, beside.string());
      if (!search.installed_data.empty()) {
        installed = Absolute(search.installed_data, beside.string());
        AddOnce(found.searched, installed);
      }
    }
    for (const std::string& folder : found.searched)
      if (HoldsData(folder)) {
        found.data = folder;
        break;
      }
  }
  // The old way: the player's files beside the data in the current folder,
  // when it is the player's own and no install's.
  const bool old_way = !found.data.empty() && found.data == search.current &&
                       search.current != installed && PlayersOwnFolder(search.current);
  found.player = old_way ? search.current : PlayerFolderOf(search.xdg_data_home, search.home);
  // With no home folder known at all, the player's files go beside the data.
  if (found.player.empty()) found.player = found.data.empty() ? search.current : found.data;
  // The player's files and the data never share a folder otherwise: a
  // reinstall there (cmake --install --prefix ~/.local) must not touch them.
  if (!old_way && (found.player == found.data || HoldsData(found.player)))
    found.player = (fs::path(found.player) / kPlayersOwnFolder).string();
  return found;
}

std::vector<std::string> GameFolders::ReadOrder() const {
  std::vector<std::string> order;
  AddOnce(order, player);
  if (!data.empty()) AddOnce(order, data);
  else
    for (const std::string& folder : searched) AddOnce(order, folder);
  return order;
}

}  // namespace orv
