#pragma once
// What the window's host and the page's host share: the screen as they
// show it, in the blink's phases, and the shape of their waits.

#include <algorithm>
#include <vector>

#include "platform/core/host.h"
#include "platform/core/time.h"
#include "platform/display/render.h"

namespace orv {

class Display;

// The screen rendered as a host shows it: RGB for the window, RGBA (the
// browser's canvas) for the page.
inline void RenderInto(const Display& display, bool blink_on, RgbImage& image) {
  image = RenderScreen(display, blink_on);
}
inline void RenderInto(const Display& display, bool blink_on, RgbaImage& image) {
  RenderScreenRgba(display, blink_on, image);
}

// The presented screen rendered in the blink's phase of the moment and,
// when something on it blinks (the cursor, text in colours 16 to 31), in
// the other phase too, so that the host can show the blink's turns while
// the program does nothing.
template <typename Image>
class BasicHostScreen {
 public:
  // Renders `display` as presented at host time `now`.
  void Render(const Display& display, Nanos now) {
    on_ = BlinkOn(now);
    blinks_ = HasBlinking(display);
    RenderInto(display, on_, phases_[on_]);
    if (blinks_) RenderInto(display, !on_, phases_[!on_]);
  }
  // The image to show now.
  const Image& shown() const { return phases_[on_]; }
  // The blink has turned by `now` since it was last looked at: true once,
  // and shown() is then the other phase.
  bool Turn(Nanos now) {
    if (!blinks_ || BlinkOn(now) == on_) return false;
    on_ = !on_;
    return true;
  }
  // When the blink turns next; kForever when nothing blinks.
  Nanos NextTurn(Nanos now) const { return blinks_ ? (now / kBlinkPhase + 1) * kBlinkPhase : kForever; }
  // Nothing blinks from now on.
  void StopBlinking() { blinks_ = false; }

 private:
  bool blinks_ = false;
  bool on_ = true;
  Image phases_[2];  // off, on
};

using HostScreen = BasicHostScreen<RgbImage>;
using PageScreen = BasicHostScreen<RgbaImage>;

// Host::Wait for a host that takes its events in by pumping: `pump()`
// takes them into `pending` and shows the screen's blink when it turns;
// the wait ends at once when an event is pending (unless it only paces the
// machine), else at `until`. In between `sleep(wake, now)` sleeps until
// `wake` (the end of the wait or the blink's next turn, whichever is
// first) or until an event arrives, and never spins.
template <typename Image, typename Pump, typename Sleep>
bool WaitPumping(Host& host, Nanos until, WaitReason reason, const std::vector<HostEvent>& pending,
                 const BasicHostScreen<Image>& screen, Pump pump, Sleep sleep) {
  const bool stop_on_input = reason != WaitReason::Pace;
  for (;;) {
    pump();
    if (stop_on_input && !pending.empty()) return true;
    const Nanos now = host.Now();
    if (now >= until) return !pending.empty();
    sleep(std::min(until, screen.NextTurn(now)), now);
  }
}

}  // namespace orv
