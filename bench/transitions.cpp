// What the program's transitions cost in a window: the wipes and the menu's
// rings, drawn by the program's own routines on the player's host (bench/
// transitions.sh runs it under Xvfb, beside a window that presents a fresh
// full frame 70 times a second, the most the machine ever presents).
//
//   transitions [--server PID] [--runs N]
//
// Each transition starts from a picture of the game (tamvelin.gra from the
// data files the build ships) and runs N times (default 3); it prints the
// share of one core the process took (all its threads), how often it woke
// (voluntary context switches a second) and, with --server, the share of
// the X server's process over the same time, the median of the runs. For
// scripts, one line
//   NAME_share=X NAME_server=X NAME_wakeups=N ...

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "platform/machine/machine.h"
#include "platform/sdl/sdl_host.h"
#include "program/program.h"
#include "program/state.h"
#include "shipped_data.h"

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of a process (all its threads) in nanoseconds, as the scheduler
// counts it.
double ProcessNanos(int pid) {
  double total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream stat(task.path() / "schedstat");
    double run = 0;
    if (stat >> run) total += run;
  }
  return total;
}

struct Sample {
  double self_nanos, server_nanos;
  long switches;
  Clock::time_point at;
};

Sample Take(int server) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {ProcessNanos(getpid()), server ? ProcessNanos(server) : 0, usage.ru_nvcsw, Clock::now()};
}

struct Cost {
  double share, server, wakeups;
};

Cost Between(const Sample& a, const Sample& b) {
  const double wall = std::chrono::duration<double>(b.at - a.at).count();
  return {(b.self_nanos - a.self_nanos) / wall / 1e7, (b.server_nanos - a.server_nanos) / wall / 1e7,
          (b.switches - a.switches) / wall};
}

struct Transition {
  const char* name;   // for scripts
  const char* words;  // for people
  std::function<void(orv::SharedState&)> run;
};

}  // namespace

int main(int argc, char** argv) {
  int server = 0, runs = 3;
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    if (!std::strcmp(argv[i], "--server") && value) server = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--runs") && value) runs = std::atoi(argv[++i]);
    else return 2;
  }
  if (runs < 1) return 2;
  // The pictures are read from the shipped data; nothing is written.
  if (chdir(orv::kShippedDataDir) != 0) return 1;
  orv::SdlOptions options;  // no settings file: nothing of the player's is read or written
  options.mute = true;
  std::vector<std::string> error;
  std::unique_ptr<orv::Host> host = orv::CreateSdlHost(options, error);
  if (!host) {
    std::fprintf(stderr, "transitions: %s\n", error.empty() ? "no window" : error[0].c_str());
    return 1;
  }
  orv::Machine machine(*host);
  orv::SharedState state(machine);
  machine.SetScreenMode(13);

  const Transition transitions[] = {
      {"line", "the line wipe (the screen scrolls away)", [](orv::SharedState& s) { orv::ScreenEffect(s, "Line", 0); }},
      {"circle1", "a circle wipe from the centre", [](orv::SharedState& s) { orv::ScreenEffect(s, "Circle1", 0); }},
      {"circle2", "a circle wipe from the rim", [](orv::SharedState& s) { orv::ScreenEffect(s, "Circle2", 0); }},
      {"rings", "the menu's rings", [](orv::SharedState& s) { orv::DrawMenuRings(s); }},
  };
  std::printf("Transitions in a %s window, median of %d runs: share of one core (wake-ups a second)%s\n",
              SDL_GetCurrentVideoDriver(), runs, server ? ", and the X server's share" : "");
  std::string line;
  for (const Transition& t : transitions) {
    std::vector<Cost> costs;
    for (int i = 0; i < runs; ++i) {
      machine.LoadScreen("tamvelin.gra");
      machine.Timer();  // a step: the picture is presented at the next wait
      const Sample start = Take(server);
      t.run(state);
      costs.push_back(Between(start, Take(server)));
    }
    std::sort(costs.begin(), costs.end(), [](const Cost& a, const Cost& b) { return a.share < b.share; });
    const Cost& c = costs[costs.size() / 2];
    std::printf("  %-42s %6.2f %% (%4.0f)", t.words, c.share, c.wakeups);
    if (server) std::printf("   X server %6.2f %%", c.server);
    std::printf("\n");
    char values[160];
    std::snprintf(values, sizeof values, "%s%s_share=%.2f %s_server=%.2f %s_wakeups=%.0f", line.empty() ? "" : " ",
                  t.name, c.share, t.name, c.server, t.name, c.wakeups);
    line.append(values);
  }
  std::printf("%s\n", line.c_str());
  return 0;
}
