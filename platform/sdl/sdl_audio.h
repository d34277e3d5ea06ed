#pragma once
// The PC speaker on the player's audio output: a PulseAudio stream of the
// game's own where a PulseAudio server answers (pulse_audio.h), the SDL
// audio device otherwise; either renders the machine's tone queue on an
// audio thread.

#include <memory>

namespace orv {

class OutputLevel;
class SoundQueue;

// The audio buffer, in samples at 48 kHz (about 21 ms), as SDL takes it:
// its PulseAudio driver asks the server for twice that. A key's sound does
// not wait for it: at rest there is no stream, and the key's entry starts
// a new one with its first block at once (about 1 ms from the key to the
// sound, bench/sound_latency.sh). Only a sound queued while the speaker
// sounds waits for what is buffered before it. Smaller buffers ran dry
// with every core busy: 512 samples broke up a few times in 20 s of music,
// 256 dozens of times (bench/sound_latency.sh --buffers).
constexpr int kAudioBufferSamples = 1024;

class SdlAudio {
 public:
  virtual ~SdlAudio() = default;
  // Opens the audio output and starts playing the queue at the speaker's
  // comfortable default level times `level`'s gain: PulseAudio unless
  // SDL_AUDIODRIVER names another driver, then SDL's device. Null when no
  // audio device can be opened (the reason goes to standard error); the
  // game then runs silent. Closing it stops the audio thread; it may
  // outlive the queue. `buffer_samples` is for measuring others.
  static std::unique_ptr<SdlAudio> Open(SoundQueue& queue, std::shared_ptr<OutputLevel> level,
                                        int buffer_samples = kAudioBufferSamples);
};

}  // namespace orv
