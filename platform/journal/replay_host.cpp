// The replay host: the recorded pace (or a multiple of it, or a pause, set
// by the watching keys), the inner host's other keys dropped, a closed
// window ending the replay.

#include "platform/journal/replay_host.h"

#include <algorithm>

#include "platform/core/errors.h"
#include "platform/input/scan_codes.h"
#include "platform/sound/sound.h"

namespace orv {

ReplayHost::ReplayHost(Host& inner, Nanos start_clock)
    : inner_(inner), base_(start_clock), anchor_(inner.Now()) {}

Nanos ReplayHost::Now() {
  if (paused_) return base_;
  return base_ + (inner_.Now() - anchor_) * speed_;
}

Nanos ReplayHost::InnerTime(Nanos t) const {
  if (paused_ || t == kForever) return kForever;
  if (t <= base_) return anchor_;
  return anchor_ + (t - base_ + speed_ - 1) / speed_;
}

void ReplayHost::Rebase() {
  const Nanos now = Now();
  anchor_ = inner_.Now();
  base_ = now;
}

void ReplayHost::SetSpeed(int speed) {
  if (speed != 1 && speed != 2 && speed != 4) return;
  Rebase();
  speed_ = speed;
  paused_ = false;
  if (sound_) sound_->QuietSpeaker(speed_ != 1);
  ShowHeld(true);
}

void ReplayHost::SetPaused(bool paused) {
  Rebase();
  paused_ = paused;
  if (sound_) sound_->QuietSpeaker(paused_ || speed_ != 1);
  ShowHeld(true);
}

void ReplayHost::TakeInput() {
  taken_.clear();
  inner_.Poll(taken_);
  for (const HostEvent& e : taken_) {
    if (e.kind == HostEvent::Kind::Quit) throw HostQuit{};
    if (e.kind != HostEvent::Kind::KeyDown || e.extended) continue;
    switch (e.scan) {
      case scan::kSpace:
      case scan::kP:
        SetPaused(!paused_);
        break;
      case scan::kDigit1:
        SetSpeed(1);
        break;
      case scan::kDigit2:
        SetSpeed(2);
        break;
      case scan::kDigit4:
        SetSpeed(4);
        break;
      default:
        break;
    }
  }
}

void ReplayHost::Poll(std::vector<HostEvent>& events) {
  (void)events;
  TakeInput();
  ShowHeld(false);
}

bool ReplayHost::Wait(Nanos until, WaitReason reason) {
  // Woken by a key, the wait goes on: only the deadline or a close ends
  // it; a watching key sets the pace for the rest of it.
  for (;;) {
    Nanos inner_until = InnerTime(until);
    if (held_) inner_until = std::min(inner_until, shown_at_ + kFrame);
    // Paused, a pacing wait would sleep through the key that goes on.
    const bool input = inner_.Wait(inner_until, paused_ ? WaitReason::Key : reason);
    if (input) TakeInput();
    ShowHeld(false);
    if (Now() >= until) return false;
  }
}

void ReplayHost::Present(const Display& display) {
  held_ = &display;
  ShowHeld(speed_ == 1 && !paused_);
}

void ReplayHost::ShowHeld(bool now) {
  if (!held_) return;
  const Nanos inner_now = inner_.Now();
  if (!now && shown_ && inner_now - shown_at_ < kFrame) return;
  inner_.Present(*held_);
  held_ = nullptr;
  shown_ = true;
  shown_at_ = inner_now;
}

void ReplayHost::AttachSound(SoundQueue& queue) {
  sound_ = &queue;
  inner_.AttachSound(queue);
}

void ReplayHost::ProgramEnded(const Display& display) {
  held_ = nullptr;
  inner_.ProgramEnded(display);
}

}  // namespace orv
