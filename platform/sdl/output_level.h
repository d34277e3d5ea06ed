#pragma once
// The loudness of the speaker on the audio device: the synthesised sound
// times a gain (Volume's, platform/sound/volume.h), which is 1 at the
// default volume. The host sets the gain at any time; the audio thread
// applies it, gliding to a new gain over about 10 ms so that a change does
// not click.

#include <atomic>

namespace orv {

class OutputLevel {
 public:
  // Any thread.
  void Set(float gain) { target_.store(gain, std::memory_order_relaxed); }
  float target() const { return target_.load(std::memory_order_relaxed); }

  // The audio thread only.
  void Apply(float* samples, int count);

 private:
  std::atomic<float> target_{1.0f};
  float gain_ = 1.0f;
};

}  // namespace orv
