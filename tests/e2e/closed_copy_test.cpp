// A copy of a recording closed at the next intake, as the browser's page
// sends a run while it goes on: taken after a game and its name, it is a
// whole recording of the run up to there, whose verdict holds that game and
// ends as a closed window's; the recording itself goes on to the run's end.

#include <gtest/gtest.h>

#include <string>

#include "app/verdict.h"
#include "platform/headless/headless_host.h"
#include "platform/journal/recorder.h"
#include "platform/machine/machine.h"
#include "program/program.h"
#include "program/state.h"
#include "tests/support/high_scores.h"
#include "tests/support/scripted_game.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

// Asks the recorder for a closed copy once a name is entered, as the page does.
class CopyAfterTheName : public GameObserver {
 public:
  explicit CopyAfterTheName(Recorder& recorder) : recorder_(recorder) {}
  void GameStarted(const SharedState&) override {}
  void GameOver(const SharedState&) override {}
  void NameEntered(const SharedState&, const std::string&) override {
    recorder_.CopyClosedAtNextIntake([this](std::string copy) { copies.push_back(std::move(copy)); });
  }
  std::vector<std::string> copies;

 private:
  Recorder& recorder_;
};

TEST(ClosedCopyTest, ACopyTakenAfterAGameIsAWholeRunOfThatGameEndedAsAClosedWindow) {
  TempDir dir;
  dir.CopyShippedFiles();
  dir.Write("highscre.dat", BlankHighScores());
  std::vector<std::string> copies;
  {
    HeadlessHost host;
    ScriptTwoGames(host);
    Recorder recorder("run.rec", true);
    Machine machine(host, &recorder);
    SharedState state(machine);
    CopyAfterTheName observer(recorder);
    state.Observer = &observer;
    EXPECT_EQ(host.Run(machine, [&] { RunProgram(state); }), RunEnd::ProgramEnd);
    EXPECT_TRUE(host.ScriptDone());
    copies = observer.copies;
  }
  const std::string whole = dir.Read("run.rec");
  ASSERT_EQ(copies.size(), 2u);
  const Verdict first = JudgeRun(copies[0], dir.path().string());
  ASSERT_EQ(first.refused, "");
  EXPECT_EQ(first.ended, RunEnded::Quit);
  ASSERT_EQ(first.games.size(), 1u);
  EXPECT_EQ(first.games[0].score, 10);
  EXPECT_EQ(first.games[0].name, "ACE");
  const Verdict second = JudgeRun(copies[1], dir.path().string());
  ASSERT_EQ(second.refused, "");
  EXPECT_EQ(second.games.size(), 2u);
  const Verdict all = JudgeRun(whole, dir.path().string());
  ASSERT_EQ(all.refused, "");
  EXPECT_EQ(all.ended, RunEnded::Program);
  EXPECT_EQ(all.games.size(), 2u);
  // Each copy is the recording up to there and the two lines of the close.
  for (const std::string& copy : copies) {
    std::string head = copy.substr(0, copy.rfind('\n', copy.size() - 2) + 1);
    head = head.substr(0, head.rfind('\n', head.size() - 2) + 1);
    EXPECT_TRUE(whole.starts_with(head));
    EXPECT_TRUE(copy.substr(head.size()).starts_with("keys "));
    EXPECT_NE(copy.substr(head.size()).find(" q\nend quit "), std::string::npos) << copy.substr(head.size());
  }

  // Without closed copies asked for at the start, a copy is empty.
  HeadlessHost host;
  ScriptQuitAtOnce(host);
  Recorder plain("plain.rec");
  Machine machine(host, &plain);
  std::string copy = "not taken";
  plain.CopyClosedAtNextIntake([&](std::string c) { copy = std::move(c); });
  SharedState state(machine);
  host.Run(machine, [&] { RunProgram(state); });
  EXPECT_EQ(copy, "");
}

}  // namespace
}  // namespace orv
