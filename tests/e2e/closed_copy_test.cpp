// A copy of a recording closed at its last intake, as the browser's page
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

// Takes a closed copy as each game after the first starts: the page's
// player sends the run some time after a game and its name.
class CopyBeforeEachNextGame : public GameObserver {
 public:
  explicit CopyBeforeEachNextGame(const Recorder& recorder) : recorder_(recorder) {}
  void GameStarted(const SharedState&) override {
    if (over_) copies.push_back(recorder_.CopyClosedAtLastIntake());
  }
  void GameOver(const SharedState&) override { over_ = true; }
  void NameEntered(const SharedState&, const std::string&) override {}
  std::vector<std::string> copies;

 private:
  const Recorder& recorder_;
  bool over_ = false;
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
    CopyBeforeEachNextGame observer(recorder);
    state.Observer = &observer;
    EXPECT_EQ(recorder.CopyClosedAtLastIntake(), "");  // nothing taken in yet
    EXPECT_EQ(host.Run(machine, [&] { RunProgram(state); }), RunEnd::ProgramEnd);
    EXPECT_TRUE(host.ScriptDone());
    copies = observer.copies;
    copies.push_back(recorder.CopyClosedAtLastIntake());  // after the credits
  }
  const std::string whole = dir.Read("run.rec");
  ASSERT_EQ(copies.size(), 2u);
  const Verdict first = JudgeRun(copies[0], dir.path().string());
  ASSERT_EQ(first.refused, "");
  EXPECT_EQ(first.ended, RunEnded::Quit);
  ASSERT_EQ(first.games.size(), 1u);
  EXPECT_EQ(first.games[0].score, 10);
  EXPECT_EQ(first.games[0].name, "ACE");
  const Verdict last = JudgeRun(copies[1], dir.path().string());
  ASSERT_EQ(last.refused, "");
  EXPECT_EQ(last.ended, RunEnded::Quit);
  EXPECT_EQ(last.games.size(), 2u);
  const Verdict all = JudgeRun(whole, dir.path().string());
  ASSERT_EQ(all.refused, "");
  EXPECT_EQ(all.ended, RunEnded::Program);
  EXPECT_EQ(all.games.size(), 2u);
  // Each copy is the recording up to an intake, that intake's keys with
  // the close, and the end line.
  for (const std::string& copy : copies) {
    std::string head = copy.substr(0, copy.rfind('\n', copy.size() - 2) + 1);
    head = head.substr(0, head.rfind('\n', head.size() - 2) + 1);
    EXPECT_TRUE(whole.starts_with(head));
    const std::string close = copy.substr(head.size());
    EXPECT_TRUE(close.starts_with("keys ")) << close;
    EXPECT_NE(close.find(" q\nend quit "), std::string::npos) << close;
  }

  // Without closed copies asked for at the start, a copy is empty.
  HeadlessHost host;
  ScriptQuitAtOnce(host);
  Recorder plain("plain.rec");
  Machine machine(host, &plain);
  SharedState state(machine);
  host.Run(machine, [&] { RunProgram(state); });
  EXPECT_EQ(plain.CopyClosedAtLastIntake(), "");
}

}  // namespace
}  // namespace orv
