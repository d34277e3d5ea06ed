// How long `orvantis --runs` takes to list a full folder of kept runs: a run
// of a five-minute game (the aiming player that dodges, ended with Esc
// after five minutes on the game's clock, as verdict_bench records it) is
// recorded on the headless host and kept 50 times under kept runs' names in
// a player's folder of its own; the game's binary then lists them, each
// judged by its headless replay, a few times. Prints the median wall time
// of a listing beside the goal (at most 1 s for 50 runs), the processor
// time it took and the cores it had; the line "runs_listing_seconds=N"
// gives the figure to bench/figures.sh.
//
//   build/bench/run_list_bench [runs [listings]]      (default 50 runs, 5 listings)

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/aiming_player.h"
#include "bench/bench_folder.h"
#include "bench/processes.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

constexpr Nanos kGameLength = 300 * kSecond;

// The cores this process and the game it starts may run on.
int Cores() {
  cpu_set_t cores;
  return sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
}

// The load average of the last minute.
double Load() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

// `orvantis --runs --data DATA` for the player whose home is `home`, its
// standard output into `out`; its exit status.
int ListRuns(const fs::path& home, const fs::path& data, const fs::path& out) {
  // The player's folder from the home alone, whatever this process had.
  std::vector<std::string> variables = {"HOME=" + home.string()};
  for (const std::string& variable : OwnEnvironment()) {
    if (!variable.starts_with("HOME=") && !variable.starts_with("XDG_DATA_HOME=") &&
        !variable.starts_with("XDG_CONFIG_HOME="))
      variables.push_back(variable);
  }
  return RunToFile({ORV_GAME_BINARY, "--runs", "--data", data.string()}, out.string(), variables);
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  using namespace orv;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  const int listings = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const fs::path dir = fs::temp_directory_path() / ("orv-run-list-bench-" + std::to_string(::getpid()));
  const fs::path data = dir / "game", home = dir / "home";
  const fs::path kept = home / ".local/share/orvantis/runs";
  EnterBenchFolder(dir);
  fs::create_directories(kept);

  AimingPlayerHost player(true, kGameLength);
  if (!RecordWholeRun(player, "run.rec", "run_list_bench")) return 1;
  const std::string recording = ReadFile("run.rec");
  // Kept runs' names, a minute apart: 2026-12-25-0000.rec, -0001 ...
  for (int i = 0; i < runs; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "2026-12-25-%02d%02d.rec", i / 60 % 24, i % 60);
    fs::copy_file("run.rec", kept / name);
  }

  std::vector<double> seconds;
  std::string first;
  const double processor_start = ProcessorSeconds(RUSAGE_CHILDREN);
  for (int i = 0; i < listings; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const int status = ListRuns(home, data, dir / "listing.txt");
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const std::string listing = ReadFile(dir / "listing.txt");
    if (i == 0) first = listing;
    const size_t judged = static_cast<size_t>(std::count(listing.begin(), listing.end(), '\n'));
    if (status != 0 || listing != first || judged != static_cast<size_t>(runs) + 2 ||
        listing.find("does not count") != std::string::npos) {
      std::fprintf(stderr, "run_list_bench: %s --runs did not list the runs (status %d):\n%s", ORV_GAME_BINARY,
                   status, listing.c_str());
      return 1;
    }
  }
  const double processor = (ProcessorSeconds(RUSAGE_CHILDREN) - processor_start) / listings;
  std::sort(seconds.begin(), seconds.end());
  const double median = seconds[seconds.size() / 2];
  std::printf("kept runs: %d of a five-minute game, recording %zu bytes each\n", runs, recording.size());
  std::printf("orvantis --runs, median of %d listings: %.2f s (%.2f to %.2f), %.2f s of processor time each "
              "(goal for 50 runs: at most 1 s; %d cores, load %.1f)\n",
              listings, median, seconds.front(), seconds.back(), processor, Cores(), Load());
  std::printf("runs_listing_seconds=%.2f\n", median);
  fs::current_path("/");
  fs::remove_all(dir);
  return 0;
}
