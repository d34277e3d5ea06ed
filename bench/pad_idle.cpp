// What a waiting menu costs on the player's host with a game controller
// plugged in, beside the same wait without one (bench/pad_idle.sh runs it
// under Xvfb). A pad wakes the host by its own input on its device node;
// one without a node that the host can watch is looked at in slices.
//
//   pad_idle [--seconds S] [--presses N] [--node-folder DIR]
//
// The host waits for a key for S seconds (default 5) with no input, first
// with no controller, then with a virtual one that SDL makes up, which has
// a device node of its own in DIR (default: the temporary folder; a FIFO
// into which each of its inputs writes, as a real pad's evdev node gets
// its events), then with one that has none; it prints the share of one
// core the process took (getrusage) and how often it woke (voluntary
// context switches a second). Then, with the pad that has a node, it
// presses a button N times (default 20) from another thread at odd moments
// of a long wait and gives how long the wait took to end after each press.
//
// It prints the figures in words and, for scripts, one line
//   without_pad=X with_pad=X wakeups_without=N wakeups_with=N press_median_ms=X press_max_ms=X
//   unwatched_pad=X wakeups_unwatched=N

#include <SDL.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/host.h"
#include "platform/sdl/sdl_host.h"
#include "tests/sdl/virtual_pad.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Usage {
  double cpu_seconds;
  long switches;  // voluntary: the process went to sleep
  Clock::time_point at;
};

Usage Sample() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw, Clock::now()};
}

struct Share {
  double percent;
  double wakeups;  // a second
};

// The host waits for a key that never comes, for `seconds`.
Share IdleWait(orv::Host& host, double seconds) {
  std::vector<orv::HostEvent> events;
  host.Poll(events);  // the pad's arrival, and whatever the window said first
  const Usage start = Sample();
  const orv::Nanos until = host.Now() + static_cast<orv::Nanos>(seconds * orv::kSecond);
  while (host.Now() < until) {
    host.Wait(until, orv::WaitReason::Key);
    events.clear();
    host.Poll(events);  // a focus change from the window system, say
  }
  const Usage end = Sample();
  const double wall = std::chrono::duration<double>(end.at - start.at).count();
  return {100 * (end.cpu_seconds - start.cpu_seconds) / wall, (end.switches - start.switches) / wall};
}

// From a pad's button going down to the end of the host's wait for a key,
// in milliseconds, for each of `presses` presses.
std::vector<double> PressLatencies(orv::Host& host, orv::VirtualPad& pad, int presses) {
  std::atomic<Clock::rep> pressed_at{0};
  std::atomic<bool> done{false};
  std::thread presser([&] {
    for (int i = 0; i < presses && !done; ++i) {
      // At odd moments, so that the presses fall anywhere in a slice.
      std::this_thread::sleep_for(std::chrono::microseconds(150'000 + 7'919 * i % 10'000));
      pressed_at = Clock::now().time_since_epoch().count();
      pad.Button(SDL_CONTROLLER_BUTTON_A, true);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      pad.Button(SDL_CONTROLLER_BUTTON_A, false);
    }
  });
  std::vector<double> latencies;
  std::vector<orv::HostEvent> events;
  const orv::Nanos limit = host.Now() + static_cast<orv::Nanos>(presses) * orv::kSecond;
  while (static_cast<int>(latencies.size()) < presses && host.Now() < limit) {
    host.Wait(limit, orv::WaitReason::Key);
    const Clock::time_point ended = Clock::now();
    events.clear();
    host.Poll(events);
    for (const orv::HostEvent& e : events) {
      if (e.kind != orv::HostEvent::Kind::KeyDown) continue;
      const Clock::time_point at{Clock::duration{pressed_at.load()}};
      latencies.push_back(std::chrono::duration<double, std::milli>(ended - at).count());
      break;
    }
  }
  done = true;
  presser.join();
  return latencies;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 5;
  int presses = 20;
  std::filesystem::path folder = std::filesystem::temp_directory_path();
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    if (!std::strcmp(argv[i], "--seconds") && value) seconds = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--presses") && value) presses = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--node-folder") && value) folder = argv[++i];
    else return 2;
  }
  const std::string node = (folder / ("orv-bench-pad-" + std::to_string(getpid()))).string();
  if (seconds <= 0 || presses < 1) return 2;
  // Pad events although the window may never get the focus; no sound
  // device is opened, as nothing attaches a sound queue.
  setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  orv::SdlOptions options;  // no settings file: nothing of the player's is read or written
  options.pad_node = orv::VirtualPad::NodeOf;
  std::vector<std::string> error;
  std::unique_ptr<orv::Host> host = orv::CreateSdlHost(options, error);
  if (!host) {
    std::fprintf(stderr, "pad_idle: %s\n", error.empty() ? "no host" : error[0].c_str());
    return 1;
  }
  std::printf("video driver %s\n", SDL_GetCurrentVideoDriver());
  const Share without = IdleWait(*host, seconds);
  Share unwatched{};
  {
    orv::VirtualPad pad("Bench pad without a node");
    if (!pad.plugged()) {
      std::fprintf(stderr, "pad_idle: no virtual pad: %s\n", SDL_GetError());
      return 1;
    }
    unwatched = IdleWait(*host, seconds);
  }
  orv::VirtualPad pad("Bench pad", node);
  if (!pad.plugged()) {
    std::fprintf(stderr, "pad_idle: no virtual pad: %s\n", SDL_GetError());
    return 1;
  }
  const Share with = IdleWait(*host, seconds);
  std::vector<double> latencies = PressLatencies(*host, pad, presses);
  pad.Unplug();
  if (latencies.empty()) {
    std::fprintf(stderr, "pad_idle: no press ended the wait\n");
    return 1;
  }
  std::sort(latencies.begin(), latencies.end());
  const double median = latencies[latencies.size() / 2];
  const double most = latencies.back();

  std::printf("waiting for a key for %.0f s, share of one core (wake-ups a second):\n", seconds);
  std::printf("  no game controller:                        %5.2f %% (%.1f)\n", without.percent, without.wakeups);
  std::printf("  a game controller, woken by its node:      %5.2f %% (%.1f)\n", with.percent, with.wakeups);
  std::printf("  one without a node, looked at every 8 ms:  %5.2f %% (%.1f)\n", unwatched.percent,
              unwatched.wakeups);
  std::printf("a pad's button to the end of the wait, %zu presses: median %.2f ms, at most %.2f ms\n",
              latencies.size(), median, most);
  std::printf("without_pad=%.2f with_pad=%.2f wakeups_without=%.1f wakeups_with=%.1f press_median_ms=%.2f "
              "press_max_ms=%.2f unwatched_pad=%.2f wakeups_unwatched=%.1f\n",
              without.percent, with.percent, without.wakeups, with.wakeups, median, most, unwatched.percent,
              unwatched.wakeups);
  return 0;
}
