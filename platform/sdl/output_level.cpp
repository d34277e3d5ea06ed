// The speaker's loudness on the audio device: a new gain glided to.

#include "platform/sdl/output_level.h"

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

// The largest change of the gain from one sample to the next: from 0 to
// the default gain of 1 in 480 samples (10 ms at 48 kHz).
constexpr float kGlideStep = 1.0f / 480;

// A sample below a quarter of a 16-bit sample's smallest step is silence.
constexpr float kSilent = 1.0f / 131072;

}  // namespace

void OutputLevel::Apply(float* samples, int count) {
  const float target = this->target();
  if (gain_ == target) {
    NoteSilence(samples, count);
    if (gain_ == 1.0f) return;
    for (int i = 0; i < count; ++i) samples[i] *= gain_;
    return;
  }
  for (int i = 0; i < count; ++i) {
    // Gliding keeps a change from clicking in a sound; in silence there is
    // nothing to click, and the next sound starts at the new gain.
    if (silent_ >= kSilentRun) gain_ = target;
    else if (gain_ < target) gain_ = std::min(target, gain_ + kGlideStep);
    else if (gain_ > target) gain_ = std::max(target, gain_ - kGlideStep);
    silent_ = std::fabs(samples[i]) < kSilent ? std::min(silent_ + 1, kSilentRun) : 0;
    samples[i] *= gain_;
  }
}

void OutputLevel::NoteSilence(const float* samples, int count) {
  int run = 0;
  while (run < count && run < kSilentRun && std::fabs(samples[count - 1 - run]) < kSilent) ++run;
  silent_ = run == count ? std::min(silent_ + run, kSilentRun) : run;
}

}  // namespace orv
