// The presented screen in the blink's phases.

#include "platform/display/host_screen.h"

#include "platform/display/display.h"

namespace orv {

void HostScreen::Render(const Display& display, Nanos now) {
  on_ = BlinkOn(now);
  blinks_ = HasBlinking(display);
  phases_[on_] = RenderScreen(display, on_);
  if (blinks_) phases_[!on_] = RenderScreen(display, !on_);
}

bool HostScreen::Turn(Nanos now) {
  if (!blinks_ || BlinkOn(now) == on_) return false;
  on_ = !on_;
  return true;
}

}  // namespace orv
