// What the program itself costs, without a window: the real program on the
// headless host, whose clock is virtual, so pacing (the wipes, fades and
// ramps that a player watches) takes no real time. Prints
//   - the real time from the start to the menu's first wait for a key,
//     with the intro skipped by a key and with the whole intro played;
//   - the real time of a whole run: loading, the intro skipped, a game left
//     with Esc, a name entered in the hall of fame, quit, the credits
//     skipped, the closing screen;
//   - the peak memory (maximum resident set) of this process, which has
//     done all of that.
//
//   build/bench/headless_bench [runs] [data-dir]   (default 5, the build's data/)

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/machine/machine.h"
#include "program/program.h"
#include "program/state.h"
#include "tests/support/high_scores.h"
#include "tests/support/shipped_files.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// The headless host that presses Esc at the first pass of the game loop
// that waits for the clock, then the keys that follow the game.
class PlayerHost : public HeadlessHost {
 public:
  const SharedState* state = nullptr;
  std::function<void()> after_escape;

  bool Wait(Nanos until, WaitReason reason) override {
    if (after_escape && reason == WaitReason::Tick && state && state->GameRunning == 1) {
      PressAt(Now(), keys::Esc);
      after_escape();
      after_escape = nullptr;
    }
    return HeadlessHost::Wait(until, reason);
  }
};

struct Measure {
  double real_ms;
  double virtual_s;
  RunEnd end;
};

// One run of the program from a fresh machine, as `script` sets it up.
Measure RunOnce(const std::function<void(PlayerHost&)>& script) {
  PlayerHost host;
  Machine machine(host);
  SharedState state(machine);
  host.state = &state;
  script(host);
  const auto start = std::chrono::steady_clock::now();
  const RunEnd end = host.Run(machine, [&] { RunProgram(state); }, 3600 * kSecond);
  const std::chrono::duration<double, std::milli> real = std::chrono::steady_clock::now() - start;
  return {real.count(), static_cast<double>(machine.clock()) / kSecond, end};
}

// The median of `runs` runs; false when a run did not end as `expected`.
bool Report(const char* what, int runs, RunEnd expected, const std::function<void(PlayerHost&)>& script) {
  std::vector<Measure> all;
  for (int i = 0; i < runs; ++i) {
    all.push_back(RunOnce(script));
    if (all.back().end != expected) {
      std::fprintf(stderr, "headless_bench: %s ended by %s\n", what, RunEndName(all.back().end));
      return false;
    }
  }
  std::sort(all.begin(), all.end(), [](const Measure& a, const Measure& b) { return a.real_ms < b.real_ms; });
  const Measure& m = all[all.size() / 2];
  std::printf("  %-50s %8.1f ms  (%.1f s of the game's time: %.0f x real time)\n", what, m.real_ms,
              m.virtual_s, 1000 * m.virtual_s / m.real_ms);
  return true;
}

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // KiB on Linux
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  using namespace orv;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path data = argc > 2 ? fs::path(argv[2]) : fs::path(kShippedDataDir);

  // A copy of the game's data files, which the runs write into.
  std::string pattern = (fs::temp_directory_path() / "orv-headless-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path dir = pattern;
  CopyShippedFiles(dir, data);
  fs::current_path(dir);
  // The game's score takes place 1 and the name is asked for.
  std::ofstream("highscre.dat", std::ios::binary) << BlankHighScores();

  std::printf("The program on the headless host, pacing on virtual time (median of %d runs):\n", runs);
  // With no key left in the script, the first wait for a key ends the run:
  // the menu's, since the intro only tests for keys between its notes.
  bool ok = Report("start to the menu, the intro skipped by a key:", runs, RunEnd::ScriptEnded,
                   [](PlayerHost& host) { host.PressAt(0, keys::Space); });
  ok = ok && Report("start to the menu, the whole intro:", runs, RunEnd::ScriptEnded, [](PlayerHost&) {});
  ok = ok && Report("a whole run: a game, a name, quit, the credits:", runs, RunEnd::ProgramEnd,
                    [](PlayerHost& host) {
                      host.PressAt(0, keys::Space);  // skips the intro
                      host.Press(keys::Enter);       // play
                      host.Press(keys::Space);       // closes the first message
                      host.after_escape = [&host] {
                        for (char c : std::string("bench")) host.Press(keys::Char(c));
                        host.Press(keys::Enter);
                        host.Press(keys::Up);  // quit
                        host.Press(keys::Enter);
                        host.Press(keys::Space);  // ends the credits
                      };
                    });
  std::printf("  %-50s %8.1f MiB\n", "peak memory (maximum resident set):", PeakMiB());
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
