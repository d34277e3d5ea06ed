#pragma once
// The PC speaker on the SDL audio device: renders the machine's tone queue
// on the audio thread.

#include <memory>

namespace orv {

class SoundQueue;

class SdlAudio {
 public:
  virtual ~SdlAudio() = default;
  // Opens the audio device and starts playing the queue at `volume_percent`
  // of the loudest level (1 to 100; 50 is the comfortable default). Null
  // when the volume is 0 or no audio device can be opened (the reason goes
  // to standard error); the game then runs silent. Closing it stops the
  // audio thread; it may outlive the queue.
  static std::unique_ptr<SdlAudio> Open(SoundQueue& queue, int volume_percent);
};

}  // namespace orv
