#pragma once
// The player's hold on the sound: the volume keys, mute, and silence while
// the window has lost the focus (when the player asks for that). The audio
// device opens the first time there is something to hear, so a game
// started muted opens none until it is unmuted.

#include <memory>

#include "platform/sdl/output_level.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sound/volume.h"

namespace orv {

class SoundQueue;

class SoundControl {
 public:
  SoundControl(int volume, bool mute, bool mute_unfocused);

  // The machine's sound queue, which the speaker plays.
  void Attach(SoundQueue& queue);

  void VolumeUp();    // and unmutes
  void VolumeDown();  // and unmutes
  void ToggleMute();
  void SetFocused(bool focused);

  int volume() const { return volume_.volume(); }
  bool muted() const { return volume_.muted(); }
  // What the speaker's output is multiplied by now (0: silent).
  float gain() const { return level_->target(); }
  bool device_open() const { return audio_ != nullptr; }

 private:
  void Update();

  Volume volume_;
  SoundQueue* queue_ = nullptr;
  std::shared_ptr<OutputLevel> level_ = std::make_shared<OutputLevel>();
  std::unique_ptr<SdlAudio> audio_;
  bool tried_ = false;  // a device that would not open is not asked again
};

}  // namespace orv
