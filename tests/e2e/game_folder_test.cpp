// The game's folder after a game was played in it: the build puts its data
// files there without ever replacing the hall of fame that a game rewrote,
// and the tests' copies of the shipped files are the build's, whatever the
// game's folder holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/high_scores.h"
#include "tests/support/run.h"
#include "tests/support/scripted_game.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// The build's folders in a fresh directory: data/ with the shipped files
// (its hall of fame blank, so that a game's score of 0 takes place 1),
// game/ where the build puts them, game-installed/ with the copies of the
// files the game rewrites as the build put them there last.
class BuildFolders : public TempDir {
 public:
  BuildFolders() {
    for (const char* folder : {"data", "game", "game-installed"})
      fs::create_directory(path() / folder);
    orv::CopyShippedFiles(path() / "data");
    Write("data/highscre.dat", BlankHighScores());
    PutAllIntoTheGame();
  }

  // What the build does for every shipped file.
  void PutAllIntoTheGame() const {
    for (const char* name : kShippedDataFiles) {
      std::string command = std::string("'") + ORV_CMAKE_COMMAND + "' -DSHIPPED='" +
                            (path() / "data" / name).string() + "' -DGAME='" +
                            (path() / "game" / name).string() + "'";
      if (std::string(name) == "highscre.dat")
        command += " -DRECORD='" + (path() / "game-installed" / name).string() + "'";
      command += " -P '" ORV_SOURCE_DIR "/assets/install_game_file.cmake' >/dev/null";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
  }

  // A game with a name entered, and quit, played in game/.
  void PlayAGame() const {
    const fs::path previous = fs::current_path();
    fs::current_path(path() / "game");
    Rig rig;
    ScriptAGameWithAName(rig.host, "Player");
    const RunEnd end = RunWholeProgram(rig);
    fs::current_path(previous);
    ASSERT_EQ(RunEndName(end), RunEndName(RunEnd::ProgramEnd));
    ASSERT_EQ(rig.state.ErrorNumber, 0);
  }
};

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(GameFolderTest, AGamePlayedThereIsKeptByARebuildAndUnseenByTheTests) {
  BuildFolders build;
  build.PlayAGame();
  ASSERT_TRUE(build.Exists("game/gameback.gra"));
  const std::string played = build.Read("game/highscre.dat");
  ASSERT_NE(played, build.Read("data/highscre.dat"));
  const std::string background = build.Read("game/gameback.gra");

  // A rebuild, also one that ships another hall of fame, leaves both alone.
  build.PutAllIntoTheGame();
  build.Write("data/highscre.dat", BlankNamesHighScores(5));
  build.PutAllIntoTheGame();
  EXPECT_EQ(build.Read("game/highscre.dat"), played);
  EXPECT_EQ(build.Read("game/gameback.gra"), background);

  // The tests' copy is the shipped files and nothing else.
  TempDir copy;
  CopyShippedFiles(copy.path(), build.path() / "data");
  const std::vector<std::string> shipped(std::begin(kShippedDataFiles),
                                         std::end(kShippedDataFiles));
  EXPECT_EQ(Sorted(copy.Names()), Sorted(shipped));
  for (const char* name : kShippedDataFiles)
    EXPECT_EQ(copy.Read(name), build.Read(std::string("data/") + name)) << name;
}

TEST(GameFolderTest, AHallOfFameNoGameChangedFollowsTheShippedOne) {
  BuildFolders build;
  build.Write("data/highscre.dat", BlankNamesHighScores(5));
  build.PutAllIntoTheGame();
  EXPECT_EQ(build.Read("game/highscre.dat"), BlankNamesHighScores(5));
  build.Remove("game/highscre.dat");  // the player removed it
  build.PutAllIntoTheGame();
  EXPECT_EQ(build.Read("game/highscre.dat"), BlankNamesHighScores(5));
  EXPECT_EQ(Sorted(build.Names()), Sorted({"data", "game", "game-installed"}));
}

}  // namespace
}  // namespace orv
