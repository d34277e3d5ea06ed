// `orvantis --runs` through the real binary, on a player's folder of kept
// runs recorded on the headless host: newest first, each with its best
// score and level and the name typed, or why it does not count; files that
// are no kept runs are left out; a full folder in its order; none judged
// with a data file that is not the shipped one. And the best game of a
// run, by table.

#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/run_list.h"
#include "tests/support/game_command.h"
#include "tests/support/high_scores.h"
#include "tests/support/recorded_run.h"
#include "tests/support/scripted_game.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// `orvantis --runs` for a user whose home is `home`.
GameCommand ListRuns(const TempDir& home) { return RunGameCommand({"--runs"}, home.path()); }

TEST(RunListTest, TheKeptRunsNewestFirstWithTheirBestGamesOrWhyTheyDoNotCount) {
  TempDir played, home;
  played.CopyShippedFiles();
  const fs::path runs = home.path() / ".local/share/orvantis/runs";
  fs::create_directories(runs);
  const auto record = [&](const std::function<void(HeadlessHost&)>& script, const std::string& name) {
    played.Write("highscre.dat", BlankHighScores());
    RecordRunOf(script, played.path(), runs / name);
  };
  record([](HeadlessHost& host) { ScriptAGameWithAName(host, "Tester"); }, "2026-12-24-2359.rec");
  record(ScriptTwoGames, "2026-12-25-1401.rec");
  record(ScriptQuitAtOnce, "2026-12-25-1432.rec");
  record(ScriptTwoGames, "2026-12-25-1432-2.rec");
  // The run of 14:01 killed before its end.
  const std::string whole = home.Read(".local/share/orvantis/runs/2026-12-25-1401.rec");
  home.Write(".local/share/orvantis/runs/2026-12-25-1401.rec", whole.substr(0, whole.rfind("keys ")));
  // No kept runs: named otherwise, or a folder.
  home.Write(".local/share/orvantis/runs/best.rec", whole);
  home.Write(".local/share/orvantis/runs/notes.txt", "mine\n");
  fs::create_directory(runs / "2026-12-25-1500.rec");

  const GameCommand list = ListRuns(home);
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.err, "");
  EXPECT_EQ(list.out, "The runs kept in " + runs.string() + ", newest first:\n"
                      "  2026-12-25-1432-2.rec  best 20 at level 1, by Q\"\\ \u00e9 (2 games)\n"
                      "  2026-12-25-1432.rec    does not count: the run played no game\n"
                      "  2026-12-25-1401.rec    does not count: the run was cut short: its recording "
                      "stops before the run ended\n"
                      "  2026-12-24-2359.rec    best 0 at level 1, by Tester (1 game)\n"
                      "Send one to the world hall of fame with: orvantis --submit " +
                          runs.string() + "/NAME.rec --name YOUR-NAME\n");

  TempDir nobody;
  const GameCommand none = ListRuns(nobody);
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out, "No runs are kept in " + (nobody.path() / ".local/share/orvantis/runs").string() + " yet.\n");
}

// A full folder of runs whose verdicts take their own times (a quit at
// once is judged at once, two games take longer): the listing keeps the
// runs' order, newest first, each with its own verdict.
TEST(RunListTest, AFullFolderIsListedInTheRunsOrderWhicheverVerdictIsDoneFirst) {
  TempDir played, home;
  played.CopyShippedFiles();
  struct Kind {
    std::function<void(HeadlessHost&)> script;
    const char* worth;
  };
  const Kind kinds[] = {
      {ScriptTwoGames, "best 20 at level 1, by Q\"\\ \u00e9 (2 games)"},
      {ScriptQuitAtOnce, "does not count: the run played no game"},
      {[](HeadlessHost& host) { ScriptAGameWithAName(host, "Tester"); }, "best 0 at level 1, by Tester (1 game)"},
  };
  std::vector<std::string> recordings;
  for (const Kind& kind : kinds) {
    played.Write("highscre.dat", BlankHighScores());
    RecordRunOf(kind.script, played.path(), played.path() / "kind.rec");
    recordings.push_back(played.Read("kind.rec"));
  }
  const fs::path runs = home.path() / ".local/share/orvantis/runs";
  fs::create_directories(runs);
  // Minute i holds the kind i % 3 (so that each quick verdict comes between
  // slow ones); the listing goes from the last minute back.
  constexpr int kRuns = 36;
  std::string expected = "The runs kept in " + runs.string() + ", newest first:\n";
  for (int i = kRuns - 1; i >= 0; --i) {
    char name[32];
    std::snprintf(name, sizeof name, "2026-12-25-%02d%02d.rec", 12 + i / 60, i % 60);
    home.Write(".local/share/orvantis/runs/" + std::string(name), recordings[i % 3]);
    expected.append("  ").append(name).append("  ").append(kinds[i % 3].worth).append("\n");
  }
  expected.append("Send one to the world hall of fame with: orvantis --submit " + runs.string() +
                  "/NAME.rec --name YOUR-NAME\n");

  const GameCommand list = ListRuns(home);
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.err, "");
  EXPECT_EQ(list.out, expected);
}

// Runs are judged only with the data files this build ships: with a data
// folder that holds another, no run is listed, and the game says which file.
TEST(RunListTest, NoRunIsJudgedWithADataFileOtherThanTheShippedOne) {
  TempDir played, home, data;
  played.CopyShippedFiles();
  played.Write("highscre.dat", BlankHighScores());
  const fs::path runs = home.path() / ".local/share/orvantis/runs";
  fs::create_directories(runs);
  RecordRunOf(ScriptQuitAtOnce, played.path(), runs / "2026-12-25-1432.rec");
  RecordRunOf(ScriptQuitAtOnce, played.path(), runs / "2026-12-25-1433.rec");
  data.CopyShippedFiles();
  std::string picture = data.Read("tamvelin.gra");
  picture[picture.size() / 2] ^= 1;
  data.Write("tamvelin.gra", picture);

  const GameCommand list = RunGameCommand({"--runs", "--data", data.path().string()}, home.path());
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(list.out, "");
  EXPECT_EQ(list.err, "orvantis: the runs cannot be judged: the data folder " + data.path().string() +
                          " does not hold the tamvelin.gra that this build ships\n");
}

TEST(RunListTest, TheBestGameIsTheHighestScoreTheFirstOfEqualOnes) {
  const auto game = [](int score, int level, std::optional<std::string> name) {
    PlayedGame g;
    g.score = score;
    g.level = level;
    g.name = std::move(name);
    return g;
  };
  struct Case {
    std::vector<PlayedGame> games;
    const char* line;
  };
  const Case cases[] = {
      {{game(10, 1, "ONE")}, "best 10 at level 1, by ONE (1 game)"},
      {{game(10, 1, "ONE"), game(125, 3, std::nullopt), game(125, 4, "LATE")}, "best 125 at level 3 (3 games)"},
      {{game(0, 1, std::nullopt), game(5, 1, std::string("\x82t\x82"))}, "best 5 at level 1, by \u00e9t\u00e9 (2 games)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    JudgedRun run{"2026-12-25-1432.rec", {}};
    run.verdict.games = c.games;
    EXPECT_EQ(RunListing("/runs", {run}), std::string("The runs kept in /runs, newest first:\n  2026-12-25-1432.rec  ") +
                                              c.line +
                                              "\nSend one to the world hall of fame with: orvantis --submit "
                                              "/runs/NAME.rec --name YOUR-NAME\n");
  }
}

}  // namespace
}  // namespace orv
