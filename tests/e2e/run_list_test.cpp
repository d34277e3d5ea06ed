// `orvantis --runs` through the real binary, on a player's folder of kept
// runs recorded on the headless host: newest first, each with its best
// score and level and the name typed, or why it does not count; files that
// are no kept runs are left out. And the best game of a run, by table.

#include <gtest/gtest.h>
#include <filesystem>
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
