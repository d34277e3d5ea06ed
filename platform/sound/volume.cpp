// The player's volume, mute and the silence without the focus.

#include "platform/sound/volume.h"

#include <algorithm>

#include "platform/sound/speaker.h"

namespace orv {

float Volume::GainFor(int volume_percent) {
  return static_cast<float>(std::clamp(volume_percent, 0, 100)) / kDefaultVolume;
}

Volume::Volume(int volume, bool mute, bool mute_unfocused)
    : volume_(std::clamp(volume, 0, 100)), mute_(mute), mute_unfocused_(mute_unfocused) {}

void Volume::Up() {
  // Rounds down to a multiple of kStep before adding one, so 45 goes to 50 and 50 to 60.
  volume_ = std::min(100, (volume_ / kStep + 1) * kStep);
  mute_ = false;
}

void Volume::Down() {
  // Rounds up before taking one step off, so 45 and 50 both go to 40; from 0 the result of -10 is
  // held at 0.
  volume_ = std::max(0, ((volume_ + kStep - 1) / kStep - 1) * kStep);
  mute_ = false;
}

void Volume::ToggleMute() { mute_ = !mute_; }

void Volume::SetFocused(bool focused) { focused_ = focused; }

}  // namespace orv
