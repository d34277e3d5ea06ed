#pragma once
// The PC speaker on the SDL audio device: renders the machine's tone queue
// on the audio thread.

#include <memory>

namespace orv {

class OutputLevel;
class SoundQueue;

// The audio buffer, in samples at 48 kHz (about 21 ms). A key's sound
// does not wait for it: on PulseAudio the device stops while the speaker
// is at rest and starts again on the key's entry at once, so the sound is
// heard about 6 ms after the key. Only a sound queued while the device
// runs waits for the next buffer. Smaller buffers ran dry with every core
// busy: 512 samples broke up a few times in 20 s of music, 256 dozens of
// times (bench/sound_latency.sh --buffers).
constexpr int kAudioBufferSamples = 1024;

class SdlAudio {
 public:
  virtual ~SdlAudio() = default;
  // Opens the audio device and starts playing the queue at the speaker's
  // comfortable default level times `level`'s gain. Null when no audio
  // device can be opened (the reason goes to standard error); the game
  // then runs silent. Closing it stops the audio thread; it may outlive
  // the queue. `buffer_samples` is for measuring others.
  static std::unique_ptr<SdlAudio> Open(SoundQueue& queue, std::shared_ptr<OutputLevel> level,
                                        int buffer_samples = kAudioBufferSamples);
};

}  // namespace orv
