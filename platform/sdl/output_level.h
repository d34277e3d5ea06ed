#pragma once
// The loudness of the speaker on the audio device: the synthesised sound
// times a gain (Volume's, platform/sound/volume.h), which is 1 at the
// default volume, so that the default plays exactly the samples the
// speaker makes. The host sets the gain at any time; the audio thread
// applies it, gliding to a new gain over about 10 ms while a sound plays,
// so that a change does not click, and at once in silence, so that the
// next sound starts at the new gain (muted: not a sample of it is heard).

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
  // This many samples of silence in a row (a millisecond at 48 kHz) are
  // a pause in which the gain may change at once.
  static constexpr int kSilentRun = 48;
  void NoteSilence(const float* samples, int count);

  std::atomic<float> target_{1.0f};
  float gain_ = 1.0f;
  int silent_ = kSilentRun;  // samples of silence just before; the device starts in silence
};

}  // namespace orv
