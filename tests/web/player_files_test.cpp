// The player's files of the browser host on folders on disk: laid over the
// shipped data at the start, each file the game writes kept in the
// player's folder, and a recorded run noted as on the desktop.

#include "platform/web/player_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/journal/recorder.h"
#include "platform/machine/machine.h"
#include "platform/machine/replay.h"
#include "program/program.h"
#include "program/state.h"
#include "tests/support/error_of.h"
#include "tests/support/high_scores.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// A game folder with the shipped data (its hall of fame blank) and an
// empty player's folder, as the page lays them out on a first visit.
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
};

// A run of the program in `folder` on a fresh machine whose journal is
// `journal`; the state is handed to `check` afterwards.
void RunIn(const std::string& folder, HeadlessHost& host, Journal& journal,
           const std::function<void(const SharedState&)>& check = {}) {
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  Machine machine(host, &journal);
  SharedState state(machine);
  const RunEnd end = host.Run(
      machine, [&] { RunProgram(state); }, 600 * kSecond);
  fs::current_path(previous);
  ASSERT_EQ(RunEndName(end), RunEndName(RunEnd::ProgramEnd));
  ASSERT_EQ(state.ErrorNumber, 0);
  if (check) check(state);
}

// A game with a name entered into the blank hall of fame, and quit.
void ScriptAGame(HeadlessHost& host) {
  host.PressAt(4 * kSecond, keys::Space);  // skips the intro
  host.Press(keys::Enter);                 // play
  host.Press(keys::Space);                 // closes "You have 3 lives"
  host.PressAfter(5 * kSecond, keys::Esc);
  host.Type("Player");
  host.Press(keys::Enter);
  host.Press(keys::Up);  // quit
  host.Press(keys::Enter);
  host.Press(keys::Space);  // after the credits
}

void ScriptQuitAtOnce(HeadlessHost& host) {
  host.PressAt(4 * kSecond, keys::Space);
  host.Press(keys::Up);
  host.Press(keys::Enter);
  host.Press(keys::Space);
}

using Written = std::vector<std::pair<std::string, bool>>;

TEST(PlayerFilesTest, ThePlayersFilesAreLaidOverTheShippedOnes) {
  PageFolders folders;
  folders.Write("player/highscre.dat", BlankNamesHighScores(5));
  folders.Write("player/gameback.gra", "a background");
  fs::create_directory(folders.path() / "player" / "folder");
  EXPECT_EQ(LayPlayerFilesOver(folders.player(), folders.game()),
            (std::vector<std::string>{"gameback.gra", "highscre.dat"}));
  EXPECT_EQ(folders.Read("game/highscre.dat"), BlankNamesHighScores(5));
  EXPECT_EQ(folders.Read("game/gameback.gra"), "a background");
  EXPECT_FALSE(folders.Exists("game/folder"));
  // Without a player's folder (storage refused) the shipped files stay.
  EXPECT_TRUE(LayPlayerFilesOver(folders.player() + "-none", folders.game()).empty());
  EXPECT_EQ(folders.Read("game/highscre.dat"), BlankNamesHighScores(5));
}

TEST(PlayerFilesTest, EveryFileAGameWritesIsKeptAndTheNextVisitReadsItBack) {
  PageFolders folders;
  Written written;
  {
    HeadlessHost host;
    ScriptAGame(host);
    Journal live;
    KeepingJournal journal(live, folders.player(), [&](const std::string& name, bool kept) {
      written.emplace_back(name, kept);
    });
    RunIn(folders.game(), host, journal);
  }
  EXPECT_EQ(written, (Written{{"gameback.gra", true}, {"highscre.dat", true}}));
  for (const char* name : {"highscre.dat", "gameback.gra"})
    EXPECT_EQ(folders.Read(std::string("player/") + name),
              folders.Read(std::string("game/") + name))
        << name;
  EXPECT_NE(folders.Read("player/highscre.dat"), BlankHighScores());

  // The next visit: a fresh game folder of shipped files, the player's laid over.
  PageFolders next;
  fs::copy(folders.path() / "player", next.path() / "player",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  LayPlayerFilesOver(next.player(), next.game());
  HeadlessHost host;
  ScriptQuitAtOnce(host);
  Journal live;
  KeepingJournal journal(live, next.player(), {});
  RunIn(next.game(), host, journal, [](const SharedState& state) {
    EXPECT_EQ(state.HighScores[1].Name.substr(0, 7), "Player ");
  });
}

TEST(PlayerFilesTest, APlayersFolderThatRefusesTheWriteLeavesTheGamePlaying) {
  PageFolders folders;
  fs::remove(folders.path() / "player");
  folders.Write("player", "no folder");  // storage refused: nothing can be kept
  Written written;
  HeadlessHost host;
  ScriptAGame(host);
  Journal live;
  KeepingJournal journal(live, folders.player(), [&](const std::string& name, bool kept) {
    written.emplace_back(name, kept);
  });
  RunIn(folders.game(), host, journal);
  EXPECT_EQ(written, (Written{{"gameback.gra", false}, {"highscre.dat", false}}));
  EXPECT_NE(folders.Read("game/highscre.dat"), BlankHighScores());
}

TEST(PlayerFilesTest, AWriteThatFailsInTheGameFolderKeepsNothing) {
  PageFolders folders;
  fs::create_directory(folders.path() / "game" / "taken.dat");  // no file can replace it
  Written written;
  Journal live;
  KeepingJournal journal(live, folders.player(), [&](const std::string& name, bool kept) {
    written.emplace_back(name, kept);
  });
  const fs::path previous = fs::current_path();
  fs::current_path(folders.game());
  EXPECT_EQ(ErrorOf([&] { journal.files().WriteWhole("taken.dat", "bytes"); }), 61);
  EXPECT_EQ(journal.files().ReadWhole("credits.dat", 10),
            folders.Read("game/credits.dat").substr(0, 10));
  fs::current_path(previous);
  EXPECT_TRUE(written.empty());
  EXPECT_FALSE(folders.Exists("player/taken.dat"));
}

TEST(PlayerFilesTest, ARecordedRunIsNotedThroughTheKeepingJournalAndReplaysToTheKeptFiles) {
  PageFolders folders;
  const std::string recording = (folders.path() / "run.rec").string();
  {
    HeadlessHost host;
    ScriptAGame(host);
    Recorder recorder(recording);
    KeepingJournal journal(recorder, folders.player(), {});
    RunIn(folders.game(), host, journal);
    ASSERT_EQ(recorder.error(), "");
  }
  // Replayed where only the shipped files are (the recording holds the
  // blank hall of fame it read), its files are the ones kept.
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

}  // namespace
}  // namespace orv
