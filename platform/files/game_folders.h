#pragma once
// Where the game's files live on this machine. The shipped data (pictures,
// sprites, texts, the shipped hall of fame, setup.dat) is read from the
// first of:
//   1. the folder given with --data DIR;
//   2. the current folder, when it holds the data (the old way);
//   3. the executable's folder, when it holds the data (build/game/);
//   4. the installed data folder beside the executable (../share/orvantis
//      from bin/, so that an install or an unpacked package can be moved).
// The player's files (the hall of fame once a game wrote it, the
// playfield's background, screenshots, kept runs) stay in the data folder
// only when that is the current folder, the player owns it, no one else
// may write it and it is not the installed data folder (the old way);
// otherwise they go to $XDG_DATA_HOME/orvantis (by default
// ~/.local/share/orvantis), which is made at the first write, or to its
// subfolder player/ when the data is there (an install into ~/.local), so
// that an install never replaces a player's file. Reading looks in the
// player's folder first and then in the data folder, so the shipped hall
// of fame shows until a game writes the player's own.

#include <string>
#include <vector>

namespace orv {

// A folder holds the game's data when it has this file, the first one the
// game reads.
inline constexpr const char* kDataMarker = "loading.ary";
// The folder of the player's own files inside a player's folder that holds
// the game's data.
inline constexpr const char* kPlayersOwnFolder = "player";

// What the search depends on, so that tests can give it any machine.
struct FolderSearch {
  std::string data_option;    // --data DIR; empty when not given
  std::string current;        // the current folder, absolute
  std::string executable;     // the executable's path, absolute, its links resolved
  std::string installed_data; // the installed data folder, relative to the executable's folder
  std::string xdg_data_home;  // $XDG_DATA_HOME, or empty
  std::string home;           // the user's home folder, or empty
};

// The search for this process: its current folder, its executable
// (/proc/self/exe), its environment ($XDG_DATA_HOME, HomeFolder()).
FolderSearch SearchOfThisProcess(const std::string& data_option,
                                 const std::string& installed_data);

struct GameFolders {
  std::string data;                   // the folder that holds the data; empty when none does
  std::vector<std::string> searched;  // the folders looked at for the data, in order
  std::string player;                 // where the player's files are written

  // The folders a file is read from, in order: the player's, then the data
  // folder; when no folder holds the data, every folder searched (so that
  // a missing file is said to be missing from all of them). No folder twice.
  std::vector<std::string> ReadOrder() const;
};

GameFolders FindGameFolders(const FolderSearch& search);

// The user's home folder: $HOME when it is an absolute path (a relative
// one would put the player's files under whatever folder the game starts
// in), else the one of the user's entry; empty when neither is known.
std::string HomeFolder();

// The folder of a kind of the user's files by the XDG rule: the value of
// its variable ($XDG_DATA_HOME, $XDG_CONFIG_HOME) when that is an absolute
// path, else `in_home` in the home folder when that is one (".local/share",
// ".config"); empty when neither is. The one rule of the player's folder
// and of the settings file's (scripts/bootstrap.sh has a copy, held to
// this one by a test).
std::string XdgFolder(const std::string& variable, const std::string& home, const std::string& in_home);

// The folder a user's game data goes into: $XDG_DATA_HOME/orvantis when
// that is an absolute path, else HOME/.local/share/orvantis when that is
// one; empty when neither is known.
std::string PlayerFolderOf(const std::string& xdg_data_home, const std::string& home);

// A folder that the game may write into: it exists, this user may create
// files in it, and it is not write-protected (a folder without any write
// permission counts as read-only also for the superuser, who could write
// there anyway).
bool WritableFolder(const std::string& path);

// Makes `path` and its missing parents, each new one for this user alone
// (mode 0700). True when the folder is there afterwards; else errno says why.
bool MakeFolders(const std::string& path);

}  // namespace orv
