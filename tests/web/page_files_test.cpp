// The player's files as the browser host places them, on folders on disk:
// the shipped data in the game's folder, the player's folder read first
// and written into, each file written told (the page stores it then), a
// save of the hall of fame merged with what another tab stored meanwhile,
// a recorded run noted as on the desktop, and the stored tables the page
// offers to put the shipped one back for.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frontend/high_score_merge.h"
#include "platform/files/file_store.h"
#include "platform/headless/headless_host.h"
#include "platform/journal/recorder.h"
#include "platform/machine/machine.h"
#include "platform/machine/replay.h"
#include "program/program.h"
#include "program/state.h"
#include "tests/support/high_scores.h"
#include "tests/support/scripted_game.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// A game folder with the shipped data (its hall of fame blank) and an
// empty player's folder, as the page lays them out on a first visit. The
// folder above them holds no data, so that a run in it reads only through
// the store's folders.
class PageFolders : public TempDir {
 public:
  PageFolders() {
    fs::create_directory(path() / "game");
    fs::create_directory(path() / "player");
    CopyShippedFiles();
    for (const char* name : kShippedDataFiles) fs::rename(path() / name, path() / "game" / name);
    Write("game/highscre.dat", BlankHighScores());
  }
  std::string game() const { return (path() / "game").string(); }
  std::string player() const { return (path() / "player").string(); }

  // Places `journal`'s files as the browser host does (app/web_main.cpp),
  // noting in `written` each file told of, and whether the player's folder
  // had it by then.
  void Place(Journal& journal, std::vector<std::string>* written = nullptr) const {
    journal.files().UseFolders({player(), game()}, player());
    MergeHighScoreSaves(journal.files());
    if (written)
      journal.files().OnFileWritten([this, written](const std::string& name) {
        written->push_back(name + (Exists("player/" + name) ? " kept" : " missing"));
      });
  }
};

// A run of the program from the folder above the page's on a fresh machine
// whose journal is `journal`; the state is handed to `check` afterwards.
void RunAbove(const PageFolders& folders, HeadlessHost& host, Journal& journal,
              const std::function<void(const SharedState&)>& check = {}) {
  const fs::path previous = fs::current_path();
  fs::current_path(folders.path());
  Machine machine(host, &journal);
  SharedState state(machine);
  const RunEnd end = host.Run(
      machine, [&] { RunProgram(state); }, 600 * kSecond);
  fs::current_path(previous);
  ASSERT_EQ(RunEndName(end), RunEndName(RunEnd::ProgramEnd));
  ASSERT_EQ(state.ErrorNumber, 0);
  if (check) check(state);
}

const std::vector<std::string> kAGamesWrites = {"gameback.gra kept", "highscre.dat kept"};

TEST(PageFilesTest, AGamesFilesLandInThePlayersFolderEachToldAndTheNextVisitReadsThemBack) {
  PageFolders folders;
  std::vector<std::string> written;
  {
    HeadlessHost host;
    ScriptAGameWithAName(host, "Player");
    Journal journal;
    folders.Place(journal, &written);
    RunAbove(folders, host, journal);
  }
  EXPECT_EQ(written, kAGamesWrites);
  EXPECT_EQ(folders.Read("player/gameback.gra").size(), 64007u);
  EXPECT_NE(folders.Read("player/highscre.dat"), BlankHighScores());
  // The shipped data stays as it came.
  EXPECT_EQ(folders.Read("game/highscre.dat"), BlankHighScores());
  EXPECT_FALSE(folders.Exists("game/gameback.gra"));

  // The next visit: a fresh game folder of shipped files, and the player's
  // folder as the browser kept it.
  PageFolders next;
  fs::copy(folders.path() / "player", next.path() / "player",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  HeadlessHost host;
  ScriptQuitAtOnce(host);
  Journal journal;
  next.Place(journal);
  RunAbove(next, host, journal, [](const SharedState& state) {
    EXPECT_EQ(state.HighScores[1].Name, "Player" + std::string(14, ' '));
  });
}

TEST(PageFilesTest, ARecordedRunInThePagesFoldersIsToldItsWritesAndReplaysToThePlayersFiles) {
  PageFolders folders;
  const std::string recording = (folders.path() / "run.rec").string();
  std::vector<std::string> written;
  {
    HeadlessHost host;
    ScriptAGameWithAName(host, "Player");
    Recorder recorder(recording);
    folders.Place(recorder, &written);
    RunAbove(folders, host, recorder);
    ASSERT_EQ(recorder.error(), "");
  }
  EXPECT_EQ(written, kAGamesWrites);
  // Replayed as on the desktop, in a folder of the shipped files only (the
  // recording holds the blank hall of fame it read), its files are the
  // player's.
  PageFolders shipped;
  const fs::path previous = fs::current_path();
  fs::current_path(shipped.game());
  HeadlessHost host;
  Replay replay(LoadRecording(recording), host);
  EXPECT_EQ(replay.Run([](Machine& machine) {
    SharedState state(machine);
    RunProgram(state);
  }),
            JournalEnd::Program);
  replay.WriteFiles((shipped.path() / "out").string());
  fs::current_path(previous);
  for (const char* name : {"highscre.dat", "gameback.gra"})
    EXPECT_EQ(shipped.Read(std::string("out/") + name), folders.Read(std::string("player/") + name))
        << name;
}

// Another tab stores its table while this tab's game runs, and the page
// puts it into this tab's player's folder (orvantis-store.js does when the
// other tab tells it): the name this tab saves comes on top of the other
// tab's, and the hall of fame shows both.
TEST(PageFilesTest, ATabsSaveTakesInTheTableAnotherTabStoredMeanwhile) {
  PageFolders folders;
  folders.Write("player/highscre.dat", BlankHighScores());
  const std::string others = HighScoreFile({"Bee", "", "", "", "", "", ""}, {0, 0, 0, 0, 0, 0, 0});
  HeadlessHost host;
  ScriptAGameWithAName(host, "Player");
  Journal journal;
  folders.Place(journal);
  bool told = false;
  journal.files().OnFileWritten([&](const std::string& name) {
    if (name != "gameback.gra" || told) return;
    told = true;  // the other tab's table arrives while this tab plays
    folders.Write("player/highscre.dat", others);
  });
  RunAbove(folders, host, journal, [](const SharedState& state) {
    EXPECT_EQ(state.HighScores[1].Name, "Player" + std::string(14, ' '));
    EXPECT_EQ(state.HighScores[2].Name, "Bee" + std::string(17, ' '));
  });
  ASSERT_TRUE(told);
  EXPECT_EQ(folders.Read("player/highscre.dat"),
            HighScoreFile({"Player", "Bee", "", "", "", "", ""}, {0, 0, 0, 0, 0, 0, 0}));
}

TEST(PageFilesTest, ATableTheGameCannotReadIsOneThePageOffersToPutTheShippedOneBackFor) {
  PageFolders folders;
  struct Case {
    const char* what;
    std::string table;
    bool readable;
  };
  std::string negative = BlankHighScores();
  negative.replace(negative.find(" 1024 "), 6, "-1024 ");
  const Case cases[] = {
      {"the shipped table", folders.Read("game/highscre.dat"), true},
      {"a blank one", BlankHighScores(), true},
      {"one with more after its numbers", BlankHighScores() + " 99 junk", true},
      {"an empty file", "", false},
      {"three numbers", " 1  2  3 ", false},
      {"one number short", BlankHighScores().substr(0, BlankHighScores().size() - 3), false},
      {"a name character below 0", negative, false},
      {"a score beyond 16 bits", BlankNamesHighScores(40000), false},
  };
  for (const Case& c : cases) EXPECT_EQ(HighScoresReadable(c.table), c.readable) << c.what;
}

}  // namespace
}  // namespace orv
