#pragma once
// The PC speaker on the SDL audio device: renders the machine's tone queue
// on the audio thread.

#include <memory>

namespace orv {

class OutputLevel;
class SoundQueue;

class SdlAudio {
 public:
  virtual ~SdlAudio() = default;
  // Opens the audio device and starts playing the queue at the speaker's
  // comfortable default level times `level`'s gain. Null when no audio
  // device can be opened (the reason goes to standard error); the game
  // then runs silent. Closing it stops the audio thread; it may outlive
  // the queue.
  static std::unique_ptr<SdlAudio> Open(SoundQueue& queue, std::shared_ptr<OutputLevel> level);
};

}  // namespace orv
