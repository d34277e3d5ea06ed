// The speed of a headless replay: a whole run of the program (loading, the
// intro skipped, a game played by a player that steers under the lowest
// enemy and fires until every life is lost, quit, the credits) is recorded
// on the headless host, then replayed headless as `orvantis --replay FILE
// --headless` does. Prints the played time, the replay's wall-clock time
// and their ratio (the goal: at least 200 times real time), and the peak
// memory (maximum resident set) of the process; the lines "speed=N" and
// "peak_kib=N" give the two figures to bench/figures.sh.
//
//   build/bench/replay_bench [replays]      (default 5; the best one counts)

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "bench/aiming_player.h"
#include "bench/bench_folder.h"
#include "platform/headless/headless_host.h"
#include "platform/machine/replay.h"

int main(int argc, char** argv) {
  using namespace orv;
  namespace fs = std::filesystem;
  const int replays = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path dir =
      fs::temp_directory_path() / ("orv-replay-bench-" + std::to_string(::getpid()));
  EnterBenchFolder(dir);

  AimingPlayerHost player;
  const std::optional<RecordedRun> run = RecordWholeRun(player, "run.rec", "replay_bench");
  if (!run) return 1;
  const Nanos played = run->clock - LoadRecording("run.rec").start_clock;
  const int score = run->score;

  double best = 1e300;
  for (int r = 0; r < replays; ++r) {
    const auto start = std::chrono::steady_clock::now();
    HeadlessHost host;
    Replay replay(LoadRecording("run.rec"), host);
    try {
      replay.Run([](Machine& m) {
        SharedState state(m);
        RunProgram(state);
      });
    } catch (const std::exception& e) {
      std::fprintf(stderr, "replay_bench: %s\n", e.what());
      return 1;
    }
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }

  const double seconds = static_cast<double>(played) / kSecond;
  std::printf(
      "recorded run: %.0f s of play (loading, intro, a game to score %d, credits), "
      "recording %ju bytes\n",
      seconds, score, static_cast<uintmax_t>(fs::file_size("run.rec")));
  std::printf("headless replay: %.3f s: %.0f times real time (goal: at least 200)\n", best,
              seconds / best);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory (maximum resident set): %.1f MiB\n", usage.ru_maxrss / 1024.0);
  std::printf("speed=%.0f\npeak_kib=%ld\n", seconds / best, usage.ru_maxrss);
  fs::current_path("/");
  fs::remove_all(dir);
  return 0;
}
