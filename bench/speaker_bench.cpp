// The cost of the speaker: rendering one second of audio at 48 kHz in the
// audio device's blocks, as the audio thread does.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/sound/sound.h"
#include "platform/sound/speaker.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 1024;

// One second of audio; `fill` queues what the feed plays meanwhile.
template <typename Fill>
void RenderSeconds(benchmark::State& state, Fill fill) {
  orv::Speaker speaker(kRate, orv::SpeakerLevel(orv::kDefaultVolume));
  orv::SpeakerFeed feed;
  std::vector<float> block(kBlock);
  for (auto _ : state) {
    fill(feed);
    for (int done = 0; done < kRate; done += kBlock) {
      speaker.Play(feed, block.data(), kBlock);
      benchmark::DoNotOptimize(block.data());
    }
  }
  // Seconds of audio rendered per second of one core.
  state.counters["audio_seconds_per_second"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void Silence(benchmark::State& state) {
  RenderSeconds(state, [](orv::SpeakerFeed&) {});
}

void Tune(benchmark::State& state) {
  // Eighth notes at tempo 255 across four octaves, with their gaps.
  RenderSeconds(state, [](orv::SpeakerFeed& feed) {
    const double notes[] = {65, 131, 262, 523, 1047, 330, 1760, 98};
    for (int i = 0; i < 8; ++i) {
      feed.Push(notes[i], 61);
      feed.Push(0, 7);
    }
  });
}

void Sweep(benchmark::State& state) {
  // The "Won" sweep: short tones of rising pitch, back to back.
  RenderSeconds(state, [](orv::SpeakerFeed& feed) {
    for (int f = 100; f <= 2000; f += 10) feed.Push(f, 3);
  });
}

BENCHMARK(Silence)->Unit(benchmark::kMicrosecond);
BENCHMARK(Tune)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sweep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
