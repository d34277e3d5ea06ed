// The speaker's loudness on the audio device: a new gain glided to.

#include "platform/sdl/output_level.h"

#include <algorithm>

namespace orv {

namespace {

// The largest change of the gain from one sample to the next: from 0 to
// the default gain of 1 in 480 samples (10 ms at 48 kHz).
constexpr float kGlideStep = 1.0f / 480;

}  // namespace

void OutputLevel::Apply(float* samples, int count) {
  const float target = this->target();
  if (gain_ == target) {
    if (gain_ == 1.0f) return;
    for (int i = 0; i < count; ++i) samples[i] *= gain_;
    return;
  }
  for (int i = 0; i < count; ++i) {
    if (gain_ < target) gain_ = std::min(target, gain_ + kGlideStep);
    else if (gain_ > target) gain_ = std::max(target, gain_ - kGlideStep);
    samples[i] *= gain_;
  }
}

}  // namespace orv
