// The game installed as a player gets it: `cmake --install` of this build
// into a temporary prefix, made read-only, and copies of the game's folder,
// each run on the headless host with the folders that the executable finds
// from where it is started, for a user with a fresh home folder. The
// player's files land in the player's folder and nowhere else.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display/render.h"
#include "platform/files/game_folders.h"
#include "platform/headless/headless_host.h"
#include "platform/journal/journal.h"
#include "platform/machine/machine.h"
#include "program/program.h"
#include "program/state.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/high_scores.h"
#include "tests/support/scripted_game.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The program on the headless host, its files where `folders` say, and the
// missing files it told of.
struct ProgramRun {
  explicit ProgramRun(const GameFolders& folders) {
    journal.files().UseFolders(folders.ReadOrder(), folders.player);
    journal.files().OnFileNotFound([this](const std::string& notice) { notices.push_back(notice); });
  }
  // Runs it in the folder `current`.
  RunEnd RunIn(const fs::path& current) {
    return InDirectory(current, [&] { return host.Run(machine, [&] { RunProgram(state); }, 600 * kSecond); });
  }

  HeadlessHost host;
  Journal journal;
  Machine machine{host, &journal};
  SharedState state{machine};
  std::vector<std::string> notices;
};

// A temporary machine: the install in prefix/, a copy of the game's folder
// in game/ (both with a blank hall of fame, so that a game's score of 0
// takes place 1), an empty folder to start in, and the user's home.
class InstalledGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path build = fs::path(ORV_GAME_DIR).parent_path();
    const std::string install = std::string("'") + ORV_CMAKE_COMMAND + "' --install '" + build.string() +
                                "' --prefix '" + At("prefix") + "' >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    root_.Write("prefix/share/orvantis/highscre.dat", BlankHighScores());
    fs::create_directories(root_.path() / "game");
    CopyShippedFiles(root_.path() / "game");
    root_.Write("game/highscre.dat", BlankHighScores());
    root_.Write("game/orvantis", "");  // where the executable would be
    for (const char* folder : {"empty", "home"}) fs::create_directory(root_.path() / folder);
  }
  void TearDown() override { SetWritable(root_.path(), true); }

  std::string At(const std::string& name) const { return (root_.path() / name).string(); }
  FolderSearch SearchFrom(const std::string& current, const std::string& executable) const {
    FolderSearch search;
    search.current = At(current);
    search.executable = At(executable);
    search.installed_data = "../share/orvantis";
    search.home = At("home");
    return search;
  }

  TempDir root_;
};

TEST_F(InstalledGameTest, ThePlayersFilesLandInThePlayersFolderAndNothingElseChanges) {
  const struct {
    const char* what;
    const char* current;
    const char* executable;
    const char* data_option;  // --data, or none
    bool game_read_only;
    const char* player;  // where the player's files are expected
  } cases[] = {
      {"installed, started from an empty folder", "empty", "prefix/bin/orvantis", nullptr, true,
       "home/.local/share/orvantis"},
      {"a read-only copy of the game's folder, started in it", "game", "game/orvantis", nullptr, true,
       "home/.local/share/orvantis"},
      {"a read-only copy of the game's folder, started from elsewhere", "empty", "game/orvantis", nullptr,
       true, "home/.local/share/orvantis"},
      {"--data naming a read-only copy", "empty", "empty/orvantis", "../game", true,
       "home/.local/share/orvantis"},
      {"the old way: started in a writable game folder", "game", "game/orvantis", nullptr, false, "game"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_.path() / "home/.local");
    root_.Write("game/highscre.dat", BlankHighScores());
    fs::remove(root_.path() / "game/gameback.gra");
    SetWritable(root_.path() / "prefix", false);
    SetWritable(root_.path() / "game", !c.game_read_only);
    FolderSearch search = SearchFrom(c.current, c.executable);
    if (c.data_option) search.data_option = c.data_option;
    const GameFolders folders = FindGameFolders(search);
    ASSERT_EQ(folders.player, At(c.player));

    const std::map<std::string, std::string> before = FilesBelow(root_.path());
    ProgramRun played(folders);
    ScriptAGameWithAName(played.host, "Player");
    ASSERT_EQ(RunEndName(played.RunIn(At(c.current))), RunEndName(RunEnd::ProgramEnd));
    ASSERT_EQ(played.state.ErrorNumber, 0);
    const std::string player = fs::relative(At(c.player), root_.path()).string();
    EXPECT_EQ(Changed(before, FilesBelow(root_.path())),
              (std::vector<std::string>{player + "/gameback.gra", player + "/highscre.dat"}));
    EXPECT_EQ(Contents(At(c.player) + "/gameback.gra").size(), 64007u);

    // The next run shows the player's hall of fame, not the shipped one.
    ProgramRun next(folders);
    ScriptQuitAtOnce(next.host);
    ASSERT_EQ(RunEndName(next.RunIn(At(c.current))), RunEndName(RunEnd::ProgramEnd));
    EXPECT_EQ(next.state.HighScores[1].Name, "Player" + std::string(14, ' '));
    SetWritable(root_.path(), true);
  }
}

TEST_F(InstalledGameTest, WithoutADataFolderTheErrorScreenShowsAndEveryFolderLookedInIsNamed) {
  const FolderSearch search = SearchFrom("empty", "bin/orvantis");
  fs::create_directory(root_.path() / "bin");
  const std::map<std::string, std::string> before = FilesBelow(root_.path());
  ProgramRun run(FindGameFolders(search));
  ASSERT_EQ(RunEndName(run.RunIn(At("empty"))), RunEndName(RunEnd::ProgramEnd));
  EXPECT_EQ(run.state.ErrorNumber, 53);
  EXPECT_NE(TextScreenAsUtf8(run.machine.display()).find("Error number 53"), std::string::npos);
  EXPECT_EQ(run.notices, std::vector<std::string>{"loading.ary was not found in " +
                                                  At("home/.local/share/orvantis") + ", " + At("empty") +
                                                  ", " + At("bin") + " or " + At("share/orvantis")});
  EXPECT_TRUE(Changed(before, FilesBelow(root_.path())).empty());
  EXPECT_FALSE(fs::exists(root_.path() / "home/.local"));
}

}  // namespace
}  // namespace orv
