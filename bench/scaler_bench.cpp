// What the crisp scaler writes for the program's transitions, a figure
// that the load of the machine does not change: each wipe and the menu's
// rings drawn by the program on the headless host (pacing on virtual
// time, every presented frame kept), then each frame enlarged as the
// window does without a GPU, to 1280 x 960, over the frame before. It
// prints the output pixels written a frame (in the rectangles sent to the
// window) beside those of the rows that changed, which is what the scaler
// wrote before it went by blocks of columns, and the CPU time a frame.
//
//   build/bench/scaler_bench

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "frontend/frontend.h"
#include "platform/display/render.h"
#include "platform/headless/headless_host.h"
#include "platform/machine/machine.h"
#include "platform/sdl/crisp_scaler.h"
#include "program/program.h"
#include "program/state.h"

namespace {

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

struct Transition {
  const char* words;
  std::function<void(orv::SharedState&)> run;
};

// The frames the machine presents while `run` draws over a screen full of
// a pattern.
std::vector<orv::RgbImage> Frames(const Transition& t) {
  orv::HeadlessHost host;
  orv::Machine machine(host);
  orv::SharedState state(machine);
  machine.SetScreenMode(13);
  for (int y = 0; y < 200; y += 4) machine.FillBox(0, y, 319, y + 3, 32 + y / 4 % 200);
  machine.Timer();
  host.RecordFrames(true);
  t.run(state);
  std::vector<orv::RgbImage> frames;
  for (const orv::PresentedFrame& f : host.frames()) frames.push_back(orv::RenderScreen(f.display));
  return frames;
}

}  // namespace

int main() {
  constexpr int kWidth = 1280, kHeight = 960;
  const Transition transitions[] = {
      {"the line wipe", [](orv::SharedState& s) { orv::ScreenEffect(s, "Line", 0); }},
      {"a circle wipe from the centre", [](orv::SharedState& s) { orv::ScreenEffect(s, "Circle1", 0); }},
      {"a circle wipe from the rim", [](orv::SharedState& s) { orv::ScreenEffect(s, "Circle2", 0); }},
      {"the menu's rings", [](orv::SharedState& s) { orv::DrawMenuRings(s); }},
  };
  std::printf("Enlarging the program's transitions to %d x %d (%d pixels a frame), a frame on average:\n",
              kWidth, kHeight, kWidth * kHeight);
  std::printf("  %-32s %7s %14s %16s %10s\n", "", "frames", "pixels written", "in changed rows", "CPU");
  for (const Transition& t : transitions) {
    const std::vector<orv::RgbImage> frames = Frames(t);
    std::vector<uint32_t> out(static_cast<size_t>(kWidth) * kHeight);
    orv::CrispScaler scaler;
    scaler.Scale(frames.front(), out.data(), kWidth, kWidth, kHeight);  // the screen before
    double written = 0, rows = 0, cpu = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
      const double cpu_start = CpuSeconds();
      const std::vector<orv::OutputRect>& rects = scaler.Scale(frames[i], out.data(), kWidth, kWidth, kHeight);
      cpu += CpuSeconds() - cpu_start;
      for (const orv::OutputRect& r : rects) written += static_cast<double>(r.width) * r.height;
      // The output rows made of source rows that changed since the frame before.
      const orv::RgbImage& now = frames[i];
      const orv::RgbImage& before = frames[i - 1];
      const std::vector<orv::ScaleTap> taps = orv::CrispTaps(now.height, kHeight);
      const size_t row_bytes = static_cast<size_t>(now.width) * 3;
      auto changed = [&](int y) {
        return !std::equal(&now.rgb[y * row_bytes], &now.rgb[(y + 1) * row_bytes], &before.rgb[y * row_bytes]);
      };
      for (const orv::ScaleTap& tap : taps)
        if (changed(tap.first) || changed(tap.second)) rows += kWidth;
    }
    const double n = static_cast<double>(frames.size() - 1);
    std::printf("  %-32s %7zu %14.0f %16.0f %8.2f ms\n", t.words, frames.size() - 1, written / n, rows / n,
                1000 * cpu / n);
  }
  return 0;
}
