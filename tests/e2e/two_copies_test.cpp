// Two copies of the game at once on one player's folder. Each holds the
// hall of fame it read at its start, so the second save used to drop the
// first one's new name; now a save takes a lock, reads the table again and
// keeps the best of both, and the run shows the table as saved. A copy
// alone saves and records exactly as before, and a run that merged another
// copy's table replays bit for bit.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/high_score_merge.h"
#include "platform/headless/headless_host.h"
#include "platform/journal/recorder.h"
#include "platform/machine/replay.h"
#include "program/program.h"
#include "tests/support/high_scores.h"
#include "tests/support/in_child.h"
#include "tests/support/scripted_game.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

// A copy of the game on the headless host, its files through `journal`
// in the current folder, merging its hall of fame as the game does.
struct Copy {
  explicit Copy(Journal& journal) : machine(host, &journal), state(machine) {
    MergeHighScoreSaves(journal.files());
  }
  RunEnd Run() { return host.Run(machine, [&] { RunProgram(state); }, 600 * kSecond); }

  HeadlessHost host;
  Machine machine;
  SharedState state;
};

std::string Padded(const std::string& name) {
  return name + std::string(high_scores::kNameLength - name.size(), ' ');
}

// The hall of fame's names, best first.
std::vector<std::string> Names(const SharedState& s) {
  std::vector<std::string> names;
  for (int i = 1; i <= high_scores::kEntries; ++i) names.push_back(s.HighScores[i].Name);
  return names;
}

int CountLines(const std::string& text, const std::string& start) {
  int n = 0;
  for (size_t at = 0; (at = text.find("\n" + start, at)) != std::string::npos; ++at) ++n;
  return n;
}

// Ann's copy starts, then Bob's plays a whole run while Ann's plays her
// game (it starts when Ann's writes the playfield's background): Bob's
// name is saved first, from the blank table both read, and Ann's save
// comes after it.
TEST(TwoCopiesTest, TwoCopiesOnOneFolderKeepBothNamesAndTheRunThatMergedReplays) {
  TempDir dir;
  dir.CopyShippedFiles();
  dir.Write(high_scores::kFileName, BlankHighScores());
  Recorder recorder("ann.rec");
  Copy ann(recorder);
  Journal bob_files;
  Copy bob(bob_files);
  ScriptAGameWithAName(ann.host, "Ann");
  ScriptAGameWithAName(bob.host, "Bob");
  bool bob_played = false;
  recorder.files().OnFileWritten([&](const std::string& name) {
    if (name != "gameback.gra" || bob_played) return;
    bob_played = true;
    EXPECT_EQ(RunEndName(bob.Run()), RunEndName(RunEnd::ProgramEnd));
  });
  ASSERT_EQ(RunEndName(ann.Run()), RunEndName(RunEnd::ProgramEnd));
  ASSERT_TRUE(bob_played);
  ASSERT_EQ(ann.state.ErrorNumber, 0);
  ASSERT_EQ(recorder.error(), "");

  const std::string both = HighScoreFile({"Ann", "Bob", "", "", "", "", ""}, std::vector<int>(7, 0));
  EXPECT_EQ(dir.Read(high_scores::kFileName), both);
  EXPECT_EQ(Names(ann.state)[0], Padded("Ann"));
  EXPECT_EQ(Names(ann.state)[1], Padded("Bob"));
  EXPECT_EQ(Names(bob.state)[0], Padded("Bob"));
  EXPECT_EQ(Names(bob.state)[1], Padded(""));
  EXPECT_EQ(dir.Names().size(), std::size(kShippedDataFiles) + 2);  // the recording and gameback.gra

  // The recording holds what came in: Bob's table, read just before Ann's
  // save, and the table read back after it.
  const std::string lines = dir.Read("ann.rec");
  EXPECT_EQ(CountLines(lines, "read highscre.dat "), 3);
  EXPECT_EQ(CountLines(lines, "write highscre.dat "), 1);

  // Replayed elsewhere, with the shipped table there: the same table is
  // saved and shown, the same screen ends the run, and nothing changes on disk.
  TempDir elsewhere;
  elsewhere.CopyShippedFiles();
  HeadlessHost host;
  Replay replay(LoadRecording((dir.path() / "ann.rec").string()), host);
  MergeHighScoreSaves(replay.files());
  std::unique_ptr<SharedState> replayed;
  EXPECT_EQ(replay.Run([&](Machine& machine) {
              replayed = std::make_unique<SharedState>(machine);
              RunProgram(*replayed);
            }),
            JournalEnd::Program);
  EXPECT_EQ(replay.replayer().written().at(high_scores::kFileName), both);
  EXPECT_EQ(Names(*replayed), Names(ann.state));
  EXPECT_EQ(replay.machine().display().pixels(), ann.machine.display().pixels());
  EXPECT_EQ(0, std::memcmp(&replay.machine().display().text(), &ann.machine.display().text(),
                           sizeof ann.machine.display().text()));
  EXPECT_EQ(replay.machine().boundaries(), ann.machine.boundaries());
  EXPECT_NE(elsewhere.Read(high_scores::kFileName), both);
}

// Two games with a name each in one run of a copy alone: the files and the
// recording are exactly those of a run whose saves do not merge at all.
TEST(TwoCopiesTest, ACopyAloneSavesAndRecordsAsWithoutMerging) {
  auto record = [](bool merging) {
    TempDir dir;
    dir.CopyShippedFiles();
    dir.Write(high_scores::kFileName, BlankHighScores());
    {
      Recorder recorder("run.rec");
      HeadlessHost host;
      Machine machine(host, &recorder);
      SharedState state(machine);
      if (merging) MergeHighScoreSaves(recorder.files());
      host.PressAt(4 * kSecond, keys::Space);
      for (const char* name : {"First", "Second"}) {
        host.Press(keys::Enter);  // play
        host.Press(keys::Space);
        host.PressAfter(5 * kSecond, keys::Esc);
        host.Type(name);
        host.Press(keys::Enter);
      }
      host.Press(keys::Up);
      host.Press(keys::Enter);
      host.Press(keys::Space);
      EXPECT_EQ(RunEndName(host.Run(machine, [&] { RunProgram(state); })),
                RunEndName(RunEnd::ProgramEnd));
      EXPECT_EQ(Names(state)[0], Padded("Second"));
      EXPECT_EQ(Names(state)[1], Padded("First"));
    }
    return dir.Read("run.rec") + "\n---\n" + dir.Read(high_scores::kFileName);
  };
  const std::string merging = record(true);
  EXPECT_EQ(CountLines(merging, "read highscre.dat "), 1);
  EXPECT_EQ(merging, record(false));
}

// Two processes enter names and save as fast as they can, each from the
// table it holds, as two copies of the game do: no entry that belongs in
// the best seven is lost.
TEST(TwoCopiesTest, TwoProcessesSavingAtOnceLoseNoEntry) {
  TempDir dir;
  dir.Write(high_scores::kFileName, BlankHighScores());
  constexpr int kSaves = 60;
  const std::vector<int> statuses = InChildrenAtOnce(2, [&](int copy) {
    try {
      Journal files;
      HeadlessHost host;
      Machine machine(host, &files);
      SharedState s(machine);
      MergeHighScoreSaves(files.files());
      ReadHighScores(s);
      for (int i = 0; i < kSaves; ++i) {
        // As the hall of fame enters a score: above the first it reaches.
        const int16_t score = static_cast<int16_t>(100 + 2 * i + copy);
        int place = 1;
        while (place <= high_scores::kEntries && s.HighScores[place].Score > score) ++place;
        if (place > high_scores::kEntries) continue;
        for (int j = high_scores::kEntries; j > place; --j) s.HighScores[j] = s.HighScores[j - 1];
        char name[16];
        std::snprintf(name, sizeof name, "%c%03d", copy ? 'B' : 'A', i);
        s.HighScores[place] = {Padded(name), score};
        SaveHighScores(s);
      }
    } catch (...) {
      return 1;
    }
    return 0;
  });
  EXPECT_EQ(statuses, (std::vector<int>{0, 0}));
  std::vector<std::string> names;
  std::vector<int> scores;
  for (int i = kSaves - 1; names.size() < 7; --i)
    for (int copy = 1; copy >= 0 && names.size() < 7; --copy) {
      char name[16];
      std::snprintf(name, sizeof name, "%c%03d", copy ? 'B' : 'A', i);
      names.push_back(name);
      scores.push_back(100 + 2 * i + copy);
    }
  EXPECT_EQ(dir.Read(high_scores::kFileName), HighScoreFile(names, scores));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{high_scores::kFileName});
}

}  // namespace
}  // namespace orv
