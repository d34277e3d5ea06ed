// The player's hold on the sound: volume keys, mute, silence without the focus.

#include "platform/sdl/sound_control.h"

#include <algorithm>

namespace orv {

SoundControl::SoundControl(int volume, bool mute, bool mute_unfocused)
    : volume_(std::clamp(volume, 0, 100)), mute_(mute), mute_unfocused_(mute_unfocused) {
  Update();
}

void SoundControl::Attach(SoundQueue& queue) {
  queue_ = &queue;
  Update();
}

void SoundControl::VolumeUp() {
  volume_ = std::min(100, (volume_ / kVolumeStep + 1) * kVolumeStep);
  mute_ = false;
  Update();
}

void SoundControl::VolumeDown() {
  volume_ = std::max(0, ((volume_ + kVolumeStep - 1) / kVolumeStep - 1) * kVolumeStep);
  mute_ = false;
  Update();
}

void SoundControl::ToggleMute() {
  mute_ = !mute_;
  Update();
}

void SoundControl::SetFocused(bool focused) {
  focused_ = focused;
  Update();
}

void SoundControl::Update() {
  level_->Set(Audible() ? OutputLevel::GainFor(volume_) : 0.0f);
  if (Audible() && queue_ && !audio_ && !tried_) {
    tried_ = true;
    audio_ = SdlAudio::Open(*queue_, level_);
  }
}

}  // namespace orv
