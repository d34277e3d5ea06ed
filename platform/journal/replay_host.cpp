// The replay host: the inner host's key events dropped, a closed window ending the replay.

#include "platform/journal/replay_host.h"

#include "platform/core/errors.h"

namespace orv {

ReplayHost::ReplayHost(Host& inner, Nanos start_clock)
    : inner_(inner), offset_(start_clock - inner.Now()) {}

void ReplayHost::DropInput() {
  dropped_.clear();
  inner_.Poll(dropped_);
  for (const HostEvent& e : dropped_)
    if (e.kind == HostEvent::Kind::Quit) throw HostQuit{};
}

void ReplayHost::Poll(std::vector<HostEvent>& events) {
  (void)events;
  DropInput();
}

bool ReplayHost::Wait(Nanos until, WaitReason reason) {
  const Nanos inner_until = until == kForever ? kForever : until - offset_;
  // Woken by a key, the wait goes on: only the deadline or a close ends it.
  while (inner_.Wait(inner_until, reason)) {
    DropInput();
    if (reason == WaitReason::Pace || inner_.Now() >= inner_until) break;
  }
  return false;
}

}  // namespace orv
