// The XDG rule of the user's folders, and the shell's copy of the player's
// folder (scripts/bootstrap.sh's orv_player_folder, with which ./play keeps
// an old hall of fame) held to the game's own, case by case.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/game_folders.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

TEST(XdgFolderTest, TheVariableWhenAbsoluteElseTheHomesFolderElseNone) {
  const struct {
    const char* variable;
    const char* home;
    const char* folder;
  } cases[] = {
      {"/data/me", "/home/me", "/data/me"},
      {"/data//me/", "/home/me", "/data/me/"},
      {"relative", "/home/me", "/home/me/.local/share"},
      {"", "/home/me", "/home/me/.local/share"},
      {"", "/home/me/../you", "/home/you/.local/share"},
      {"", "relative", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + " | " + c.home);
    EXPECT_EQ(XdgFolder(c.variable, c.home, ".local/share"), c.folder);
  }
}

// Sets or unsets a variable of this process while it lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// What orv_player_folder says with XDG_DATA_HOME and HOME as given (none:
// unset), in a shell of its own.
std::string ShellsPlayerFolder(const std::optional<std::string>& xdg, const std::optional<std::string>& home) {
  std::string command = "env -u XDG_DATA_HOME -u HOME";
  auto quoted = [](const std::string& s) { return std::string("'").append(s).append("'"); };
  if (xdg) command.append(" XDG_DATA_HOME=").append(quoted(*xdg));
  if (home) command.append(" HOME=").append(quoted(*home));
  command.append(" bash -c 'set -euo pipefail; source \"$0\"/scripts/bootstrap.sh; orv_player_folder' ")
      .append(quoted(ORV_SOURCE_DIR));
  std::FILE* shell = popen(command.c_str(), "r");
  if (!shell) return "(no shell)";
  std::string out;
  std::array<char, 256> buffer;
  while (size_t n = std::fread(buffer.data(), 1, buffer.size(), shell)) out.append(buffer.data(), n);
  if (pclose(shell) != 0) return "(the shell failed)";
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out.empty() ? out : fs::path(out).lexically_normal().string();
}

TEST(XdgFolderTest, TheShellsPlayersFolderIsTheGamesInEveryCase) {
  TempDir dir;
  const std::string root = dir.path().string();
  // An install into a home's ~/.local: its data in the player's folder.
  fs::create_directories(dir.path() / "installed/.local/share/orvantis");
  dir.Write("installed/.local/share/orvantis/loading.ary", "");
  fs::create_directories(dir.path() / "bin");
  const struct {
    std::optional<std::string> xdg, home;
  } cases[] = {
      {"/data/me", "/home/me"},
      {"/data//me/", "/home/me"},
      {"relative/data", "/home/me"},
      {"", "/home/me"},
      {std::nullopt, "/home/me"},
      {std::nullopt, "/home/me/../you"},
      {std::nullopt, "relative/home"},
      {std::nullopt, std::nullopt},
      {std::nullopt, root + "/installed"},
      {root + "/installed/.local/share", "/home/me"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("XDG_DATA_HOME=" + c.xdg.value_or("(unset)") + " HOME=" + c.home.value_or("(unset)"));
    std::string games;
    {
      ScopedVariable home("HOME", c.home);
      FolderSearch search;
      search.current = root;
      search.executable = root + "/bin/orvantis";
      search.installed_data = "../share/orvantis";
      search.xdg_data_home = c.xdg.value_or("");
      search.home = HomeFolder();
      games = FindGameFolders(search).player;
    }
    EXPECT_EQ(ShellsPlayerFolder(c.xdg, c.home), games);
  }
}

}  // namespace
}  // namespace orv
