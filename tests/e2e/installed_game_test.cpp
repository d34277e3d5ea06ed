// The game installed as a player gets it: `cmake --install` of this build
// into a temporary prefix, made read-only, and copies of the game's folder,
// each run on the headless host with the folders that the executable finds
// from where it is started, for a user with a fresh home folder. The
// player's files land in the player's folder and nowhere else.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "tests/support/in_child.h"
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
    journal.files().OnFileNotWritten([this](const std::string& notice) { notices.push_back(notice); });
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
    mode_t game_mode = 0755;  // of a writable game folder
  } cases[] = {
      {"installed, started from an empty folder", "empty", "prefix/bin/orvantis", nullptr, true,
       "home/.local/share/orvantis"},
      {"a read-only copy of the game's folder, started in it", "game", "game/orvantis", nullptr, true,
       "home/.local/share/orvantis"},
      {"a read-only copy of the game's folder, started from elsewhere", "empty", "game/orvantis", nullptr,
       true, "home/.local/share/orvantis"},
      {"--data naming a read-only copy", "empty", "empty/orvantis", "../game", true,
       "home/.local/share/orvantis"},
      {"the old way: started in a game folder that only the player may write", "game", "game/orvantis",
       nullptr, false, "game"},
      {"a game folder that others may write too is not taken the old way", "game", "game/orvantis",
       nullptr, false, "home/.local/share/orvantis", 0777},
      {"nor one where anyone may make files, as in /tmp", "game", "game/orvantis", nullptr, false,
       "home/.local/share/orvantis", 01777},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_.path() / "home/.local");
    root_.Write("game/highscre.dat", BlankHighScores());
    fs::remove(root_.path() / "game/gameback.gra");
    SetWritable(root_.path() / "prefix", false);
    SetWritable(root_.path() / "game", !c.game_read_only);
    if (!c.game_read_only) {
      ASSERT_EQ(chmod(At("game").c_str(), c.game_mode), 0);
    }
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

// Another user lays out the game's data in a folder where anyone may make
// files (as /tmp), with a link at the playfield's background that leads to
// a file in the player's home. The installed game started there writes
// nothing through it.
TEST_F(InstalledGameTest, ALinkPlantedInAFolderAnyoneMayWriteLeadsNowhere) {
  fs::create_directories(root_.path() / "shared");
  CopyShippedFiles(root_.path() / "shared");
  root_.Write("shared/highscre.dat", BlankHighScores());
  ASSERT_EQ(chmod(At("shared").c_str(), 01777), 0);
  ASSERT_EQ(chmod(At("home").c_str(), 0700), 0);
  root_.Write("home/.bashrc", "the player's own settings");
  fs::create_symlink(At("home/.bashrc"), At("shared/gameback.gra"));
  if (geteuid() == 0) {
    ASSERT_EQ(lchown(At("shared/gameback.gra").c_str(), 65534, 65534), 0);
  }
  const FolderSearch search = SearchFrom("shared", "prefix/bin/orvantis");
  const GameFolders folders = FindGameFolders(search);
  EXPECT_EQ(folders.data, At("shared"));
  EXPECT_EQ(folders.player, At("home/.local/share/orvantis"));

  const std::map<std::string, std::string> before = FilesBelow(root_.path());
  ProgramRun played(folders);
  ScriptAGameWithAName(played.host, "Player");
  ASSERT_EQ(RunEndName(played.RunIn(At("shared"))), RunEndName(RunEnd::ProgramEnd));
  EXPECT_EQ(played.state.ErrorNumber, 0);
  EXPECT_EQ(Changed(before, FilesBelow(root_.path())),
            (std::vector<std::string>{"home/.local/share/orvantis/gameback.gra",
                                      "home/.local/share/orvantis/highscre.dat"}));
  EXPECT_EQ(Contents(At("home/.bashrc")), "the player's own settings");
}

// The player installs the game into his own ~/.local: its data goes where
// his files would go, so they go into player/ there, and a second install
// touches none of them; a table that a game wrote into the data folder
// itself (before player/) is moved into player/ by the install, once.
TEST_F(InstalledGameTest, AnInstallIntoThePlayersOwnDataFolderNeverTouchesHisFiles) {
  const fs::path build = fs::path(ORV_GAME_DIR).parent_path();
  // A component of its own, for a manifest that no other test writes.
  const std::string install = "HOME='" + At("home") + "' XDG_DATA_HOME= '" + ORV_CMAKE_COMMAND +
                              "' --install '" + build.string() +
                              "' --component Unspecified --prefix '" + At("home/.local") + "' >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0) << install;
  const std::string data = At("home/.local/share/orvantis"), player = data + "/player";
  const std::string shipped = Contents(build / "data/highscre.dat");
  const GameFolders folders = FindGameFolders(SearchFrom("empty", "home/.local/bin/orvantis"));
  ASSERT_EQ(folders.data, data);
  ASSERT_EQ(folders.player, player);

  root_.Write("home/.local/share/orvantis/highscre.dat", BlankHighScores());
  ProgramRun played(folders);
  ScriptAGameWithAName(played.host, "Player");
  ASSERT_EQ(RunEndName(played.RunIn(At("empty"))), RunEndName(RunEnd::ProgramEnd));
  const std::string table = Contents(player + "/highscre.dat");
  ASSERT_NE(table.find(" 6400 "), std::string::npos);  // a P in the name

  ASSERT_EQ(std::system(install.c_str()), 0) << install;
  EXPECT_EQ(Contents(player + "/highscre.dat"), table);
  EXPECT_EQ(Contents(data + "/highscre.dat"), shipped);
  const std::string manifest = Contents(build / "install_manifest_Unspecified.txt");
  EXPECT_NE(manifest.find(data + "/highscre.dat"), std::string::npos);
  EXPECT_EQ(manifest.find(player), std::string::npos);

  // A table kept in the data folder by an earlier game.
  fs::remove_all(player);
  root_.Write("home/.local/share/orvantis/highscre.dat", table);
  ASSERT_EQ(std::system(install.c_str()), 0) << install;
  EXPECT_EQ(Contents(player + "/highscre.dat"), table);
  EXPECT_EQ(Contents(data + "/highscre.dat"), shipped);
  struct stat info;
  ASSERT_EQ(stat(player.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ProgramRun next(folders);
  ScriptQuitAtOnce(next.host);
  ASSERT_EQ(RunEndName(next.RunIn(At("empty"))), RunEndName(RunEnd::ProgramEnd));
  EXPECT_EQ(next.state.HighScores[1].Name, "Player" + std::string(14, ' '));
}

// The desktop entry of an install starts the game by its absolute path,
// so that the desktop finds it also where the prefix's bin/ is not on its
// PATH (~/.local/bin often is not); a path with a blank in it is quoted.
TEST_F(InstalledGameTest, TheDesktopEntryStartsTheInstalledGameByItsPath) {
  const struct {
    const char* prefix;
    std::string exec;
  } cases[] = {
      {"prefix", "Exec=" + At("prefix") + "/bin/orvantis"},
      {"my games", "Exec=\"" + At("my games") + "/bin/orvantis\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    const fs::path build = fs::path(ORV_GAME_DIR).parent_path();
    const std::string install = std::string("'") + ORV_CMAKE_COMMAND + "' --install '" + build.string() +
                                "' --prefix '" + At(c.prefix) + "' >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    std::istringstream entry(Contents(At(c.prefix) + "/share/applications/orvantis.desktop"));
    std::vector<std::string> execs;
    for (std::string line; std::getline(entry, line);)
      if (line.starts_with("Exec=")) execs.push_back(line);
    EXPECT_EQ(execs, std::vector<std::string>{c.exec});
  }
}

// A home where the player's folder cannot be made: the first game ends on
// the error screen with 61, as before, and standard error is told which
// file could not be written where, and why. Played by an ordinary user (a
// child that gives up the superuser's rights where the test has them).
TEST_F(InstalledGameTest, AHomeThatCannotBeWrittenIsToldWithTheFileAndWhy) {
  ASSERT_EQ(chmod(root_.path().c_str(), 0755), 0);
  SetWritable(root_.path() / "prefix", false);
  ASSERT_EQ(chmod(At("home").c_str(), 0555), 0);
  const GameFolders folders = FindGameFolders(SearchFrom("empty", "prefix/bin/orvantis"));
  const ChildEnd end = InChild(
      [&](std::string& out) {
        ProgramRun played(folders);
        ScriptAGameWithAName(played.host, "Player");
        played.RunIn(At("empty"));
        out = std::to_string(played.state.ErrorNumber) + "\n";
        for (const std::string& notice : played.notices) out.append(notice).append("\n");
        out.append(TextScreenAsUtf8(played.machine.display()));
        return 0;
      },
      true);
  ASSERT_EQ(end.status, 0) << end.told;
  const std::string& out = end.told;
  EXPECT_TRUE(out.starts_with("61\ngameback.gra could not be written in " +
                              At("home/.local/share/orvantis") +
                              ": the folder could not be made: Permission denied\n"))
      << out;
  EXPECT_NE(out.find("Error number 61"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(At("home/.local")));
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
