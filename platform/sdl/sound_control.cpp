// The player's hold on the sound: volume keys, mute, silence without the focus.

#include "platform/sdl/sound_control.h"

namespace orv {

SoundControl::SoundControl(int volume, bool mute, bool mute_unfocused)
    : volume_(volume, mute, mute_unfocused) {
  // No queue is attached yet, so this only sets the level; the call in Attach is the first that
  // can open the device.
  Update();
}

void SoundControl::Attach(SoundQueue& queue) {
  queue_ = &queue;
  Update();
}

void SoundControl::VolumeUp() {
  volume_.Up();
  Update();
}

void SoundControl::VolumeDown() {
  volume_.Down();
  Update();
}

void SoundControl::ToggleMute() {
  volume_.ToggleMute();
  Update();
}

void SoundControl::SetFocused(bool focused) {
  volume_.SetFocused(focused);
  Update();
}

void SoundControl::Update() {
  level_->Set(volume_.gain());
  if (volume_.audible() && queue_ && !audio_ && !tried_) {
    // Set before the attempt, so that one failure ends the tries, however often Update runs
    // afterwards.
    tried_ = true;
    audio_ = SdlAudio::Open(*queue_, level_);
  }
}

}  // namespace orv
