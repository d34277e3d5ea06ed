#pragma once
// The PC speaker on the SDL audio device: renders the machine's tone queue
// on the audio thread.

#include <memory>

namespace orv {

class SoundQueue;

class SdlAudio {
 public:
  virtual ~SdlAudio() = default;
  // Opens the audio device and starts playing the queue. Null when muted or
  // when no audio device can be opened (the game then runs silent).
  static std::unique_ptr<SdlAudio> Open(SoundQueue& queue, int volume_percent);
};

}  // namespace orv
