// The verdicts a server can give: a run of a five-minute game (loading,
// the intro skipped, a game played by the aiming player that dodges, ended
// with Esc after five minutes on the game's clock, quit, the credits) is
// recorded on the headless host, then judged over and over, one verdict
// after another on one core: in this process (JudgeRun, as the fuzz target
// calls it) and as the server asks for it, each a process of its own
// (`orvantis --replay FILE --headless --verdict`). Prints the verdicts per
// second of processor time of each (the goal, for the processes: at least
// 20); the line "verdicts_per_second=N" gives that figure to
// bench/figures.sh.
//
//   build/bench/verdict_bench [verdicts]      (default 40 of each kind)

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/verdict.h"
#include "bench/aiming_player.h"
#include "bench/bench_folder.h"
#include "bench/processes.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

constexpr Nanos kGameLength = 300 * kSecond;

// Runs the game's verdict on `recording` as a process of its own, its
// standard output into `out`; its exit status.
int VerdictProcess(const std::string& recording, const std::string& data, const std::string& out) {
  return RunToFile({ORV_GAME_BINARY, "--replay", recording, "--headless", "--verdict", "--data", data}, out,
                   OwnEnvironment());
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  using namespace orv;
  const int verdicts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  const fs::path dir =
      fs::temp_directory_path() / ("orv-verdict-bench-" + std::to_string(::getpid()));
  EnterBenchFolder(dir);

  AimingPlayerHost player(true, kGameLength);
  if (!RecordWholeRun(player, "run.rec", "verdict_bench")) return 1;
  const std::string recording = ReadFile("run.rec");
  const std::string data = (dir / "game").string();

  const Verdict first = JudgeRun(recording, data);
  if (!first.refused.empty() || first.games.size() != 1) {
    std::fprintf(stderr, "verdict_bench: the run's verdict: %s", VerdictJson(first).c_str());
    return 1;
  }
  const PlayedGame& game = first.games[0];
  std::printf("recorded run: a game of %.1f s on the game's clock (score %d, level %d, %d kills), "
              "recording %zu bytes\n",
              game.seconds, game.score, game.level, game.kills, recording.size());
  if (game.seconds < kGameLength / kSecond - 1)
    std::printf("  (the player lost before the five minutes were up: "
                "the figures are of a shorter game)\n");

  const double in_process_start = ProcessorSeconds(RUSAGE_SELF);
  for (int i = 0; i < verdicts; ++i) {
    if (!JudgeRun(recording, data).refused.empty()) return 1;
  }
  const double in_process = verdicts / (ProcessorSeconds(RUSAGE_SELF) - in_process_start);

  const std::string expected = VerdictJson(first);
  const double children_start = ProcessorSeconds(RUSAGE_CHILDREN);
  for (int i = 0; i < verdicts; ++i) {
    const int status = VerdictProcess("run.rec", data, "verdict.json");
    if (status != 0 || ReadFile("verdict.json") != expected) {
      std::fprintf(stderr, "verdict_bench: %s --verdict did not give the run's verdict: %s\n",
                   ORV_GAME_BINARY, ReadFile("verdict.json").c_str());
      return 1;
    }
  }
  const double processes = verdicts / (ProcessorSeconds(RUSAGE_CHILDREN) - children_start);

  std::printf("verdicts in this process: %.1f a second of processor time\n", in_process);
  std::printf("verdicts as processes (orvantis --verdict): %.1f a second of processor time "
              "(goal: at least 20)\n",
              processes);
  std::printf("verdicts_per_second=%.1f\n", processes);
  fs::current_path("/");
  fs::remove_all(dir);
  return 0;
}
