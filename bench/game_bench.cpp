// The cost of a game apart from showing it: whole games played on the
// headless host by a player that steers under the lowest enemy and fires,
// until all lives are lost. Prints the CPU time that the game's routines
// and the machine take per second of play, the frames a second the machine
// presents, and what rendering those frames for a window costs. Then the
// same games once more, recorded as every run in the window is kept: what
// the recording adds, and the size of a kept run per minute of play.
//
//   build/bench/game_bench [games]      (default 5)

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/aiming_player.h"
#include "game/game.h"
#include "platform/display/render.h"
#include "platform/display/render.h"
#include "platform/headless/headless_host.h"
#include "platform/journal/recorder.h"
#include "platform/machine/machine.h"
#include "program/program.h"
#include "program/state.h"

namespace orv {
namespace {

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// The headless host with a player at the keys.
class PlayerHost : public HeadlessHost {
 public:
  SharedState* state = nullptr;
  Machine* machine = nullptr;

  void Poll(std::vector<HostEvent>& events) override {
    HeadlessHost::Poll(events);
    if (state) player_.Poll(*state, machine->clock(), events);
  }

 private:
  AimingPlayer player_;
};

void MakeImage(ImageArray& a, int width, int height) {
  int first = a.First();
  a[first] = static_cast<int16_t>(width * 8);
  a[first + 1] = static_cast<int16_t>(height);
  for (int i = first + 2; i <= a.Last(); ++i) a[i] = static_cast<int16_t>(0x2B1C + i);
}

void SetUp(Machine& m, SharedState& s) {
  m.SetKeyboardFlags(0);
  m.SetScreenMode(13);
  m.SetTextWindow(1, 25);
  m.RunCommand("MODE CON RATE=32 DELAY=1 > nul");
  m.PlayMusic("MB");
  s.ScratchImage.Resize(1, 4120);
  MakeImage(s.PlayerImage, 19, 16);
  MakeImage(s.Enemy1Image, 31, 15);
  MakeImage(s.Enemy2Image, 31, 15);
  // No score enters the hall of fame: no name to type.
  for (int i = 1; i <= high_scores::kEntries; ++i) s.HighScores[i].Score = 32767;
  BindKeys(s, Keyboard::kExtendedFlag);  // the separate arrow keys, as setup.dat selects
}

struct Games {
  double cpu = 0, played = 0;  // seconds
  int presents = 0, scores = 0;
  Display last_screen;
};

// `games` whole games on a fresh machine with `journal` (none: a live run).
Games PlayGames(int games, Journal* journal) {
  PlayerHost host;
  Machine machine(host, journal);
  SharedState state(machine);
  host.state = &state;
  host.machine = &machine;
  SetUp(machine, state);
  Games out;
  for (int g = 0; g < games; ++g) {
    for (int i = 0; i < 4; ++i) host.Press(keys::Enter);  // the messages of a lost game
    int presents_before = host.presents();
    Nanos start = machine.clock();
    double cpu_start = CpuSeconds();
    PlayGame(state);
    out.cpu += CpuSeconds() - cpu_start;
    out.played += static_cast<double>(machine.clock() - start) / kSecond;
    out.presents += host.presents() - presents_before;
    out.scores += state.Score;
  }
  out.last_screen = machine.display();
  return out;
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  using namespace orv;
  int games = argc > 1 ? std::atoi(argv[1]) : 5;
  auto dir = std::filesystem::temp_directory_path() / ("orv-game-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);  // gameback.gra goes here

  const Games live = PlayGames(games, nullptr);
  const double cpu = live.cpu, played = live.played;
  const int presents = live.presents, scores = live.scores;
  Games recorded;
  uintmax_t recording_bytes = 0;
  {
    Recorder recorder((dir / "run.rec").string());
    recorded = PlayGames(games, &recorder);
    if (!recorder.error().empty()) return 1;
  }
  recording_bytes = std::filesystem::file_size(dir / "run.rec");

  const int renders = 200;
  double render_start = CpuSeconds();
  for (int i = 0; i < renders; ++i) {
    RgbImage image = RenderScreen(live.last_screen);
    if (image.rgb.empty()) return 1;
  }
  double render = (CpuSeconds() - render_start) / renders;
  double frames_per_second = presents / played;

  std::printf("%d games, %.0f s of play, average score %.0f\n", games, played,
              static_cast<double>(scores) / games);
  std::printf("game routines and machine: %.3f %% of one core\n", 100 * cpu / played);
  std::printf("frames presented:          %.1f a second\n", frames_per_second);
  std::printf("rendering them (RGB):      %.2f %% of one core (%.0f us a frame)\n",
              100 * render * frames_per_second, render * 1e6);
  // The same player on the same games: the recorded ones go as the live ones.
  if (recorded.scores != scores || recorded.played != played) return 1;
  std::printf("the same games recorded:   %.3f %% of one core (recording: %+.3f %%)\n",
              100 * recorded.cpu / played, 100 * (recorded.cpu - cpu) / played);
  std::printf("a kept run of play:        %.1f kB a minute\n", recording_bytes / 1000.0 / (played / 60));
  std::printf("record_share=%.4f\nrecord_kb_per_minute=%.1f\n", 100 * (recorded.cpu - cpu) / played,
              recording_bytes / 1000.0 / (played / 60));
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
