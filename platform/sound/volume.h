#pragma once
// The player's hold on the speaker's loudness, the same in the window and
// in the page: the volume in percent (the volume keys step it by 10 and
// unmute), mute, and silence while the game has lost the focus, when the
// player asks for that. The gain is what the speaker's samples are
// multiplied by on the way out: 1 at the default volume, so that the
// default plays exactly the samples the speaker makes.

namespace orv {

class Volume {
 public:
  // The volume keys step by this much.
  static constexpr int kStep = 10;

  // The gain for a volume in percent (0 to 100, the speaker's default 50).
  static float GainFor(int volume_percent);

  Volume(int volume, bool mute, bool mute_unfocused);

  void Up();    // and unmutes
  void Down();  // and unmutes
  void ToggleMute();
  void SetFocused(bool focused);

  int volume() const { return volume_; }
  bool muted() const { return mute_; }
  // Something may be heard: not muted, not at 0, and not silenced for the lost focus.
  bool audible() const { return !mute_ && volume_ > 0 && (focused_ || !mute_unfocused_); }
  // The gain now: GainFor(volume()) while audible, else 0.
  float gain() const { return audible() ? GainFor(volume_) : 0.0f; }

 private:
  int volume_;
  bool mute_;
  bool mute_unfocused_;
  bool focused_ = true;
};

}  // namespace orv
