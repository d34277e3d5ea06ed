#pragma once
// The host of a replay: the player's window (or a headless host for a
// replay as fast as the machine allows) with its clock set to the recorded
// machine's time, so that the replay keeps the recorded pace, and with its
// keyboard cut off: key events are dropped, and closing the window ends
// the replay at once (HostQuit).
//
// While watching, a few keys set the pace instead: Space or P pauses and
// goes on, 1, 2 and 4 play at one, two and four times the recorded speed.
// The replay's clock then runs that much faster (or stands still), and so
// does everything the machine does on it; nothing of the run changes, as
// every input comes from the recording. Above 1x, and while paused, the
// speaker is quiet, and the screen is shown at most once a frame of the
// host's own clock.

#include "platform/core/host.h"

namespace orv {

class ReplayHost : public Host {
 public:
  // `start_clock`: the machine's clock at start in the recording.
  ReplayHost(Host& inner, Nanos start_clock);

  Nanos Now() override;
  double TimeOfDayAtStart() override { return inner_.TimeOfDayAtStart(); }
  void Poll(std::vector<HostEvent>& events) override;
  Nanos PollInterval() const override { return inner_.PollInterval(); }
  bool Wait(Nanos until, WaitReason reason) override;
  void Present(const Display& display) override;
  void AttachSound(SoundQueue& queue) override;
  void ProgramEnded(const Display& display) override;

  // How many times the recorded speed the replay plays at; 0 while paused.
  int speed() const { return paused_ ? 0 : speed_; }
  // Plays on at `speed` (1, 2 or 4), or pauses and goes on.
  void SetSpeed(int speed);
  void SetPaused(bool paused);

 private:
  // Takes the inner host's events: the watching keys set the pace, the
  // rest are dropped; throws HostQuit for a close.
  void TakeInput();
  // The replay's clock starts over from what it reads now, at the pace set.
  void Rebase();
  // When the inner host's clock reaches the replay's `t`; kForever while paused.
  Nanos InnerTime(Nanos t) const;
  // Shows a screen that was held back, once a frame has passed since the last.
  void ShowHeld(bool now);

  Host& inner_;
  Nanos base_;   // the replay's clock at `anchor_`
  Nanos anchor_; // the inner host's clock when the pace was last set
  int speed_ = 1;
  bool paused_ = false;
  SoundQueue* sound_ = nullptr;
  std::vector<HostEvent> taken_;
  const Display* held_ = nullptr;  // a screen not shown yet, above 1x
  Nanos shown_at_ = 0;             // when the inner host last showed one, on its clock
  bool shown_ = false;
};

}  // namespace orv
