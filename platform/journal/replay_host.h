#pragma once
// The host of a replay: the player's window (or a headless host) with its
// clock set to the recorded machine's time, so that the replay keeps the
// recorded pace, and with its keyboard cut off: key events are dropped,
// and closing the window ends the replay at once (HostQuit).

#include "platform/core/host.h"

namespace orv {

class ReplayHost : public Host {
 public:
  // `start_clock`: the machine's clock at start in the recording.
  ReplayHost(Host& inner, Nanos start_clock);

  Nanos Now() override { return inner_.Now() + offset_; }
  double TimeOfDayAtStart() override { return inner_.TimeOfDayAtStart(); }
  void Poll(std::vector<HostEvent>& events) override;
  Nanos PollInterval() const override { return inner_.PollInterval(); }
  bool Wait(Nanos until, WaitReason reason) override;
  void Present(const Display& display) override { inner_.Present(display); }
  void AttachSound(SoundQueue& queue) override { inner_.AttachSound(queue); }
  void ProgramEnded(const Display& display) override { inner_.ProgramEnded(display); }

 private:
  // Takes the inner host's events and drops them; throws HostQuit for a close.
  void DropInput();

  Host& inner_;
  Nanos offset_;
  std::vector<HostEvent> dropped_;
};

}  // namespace orv
