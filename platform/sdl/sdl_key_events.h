#pragma once
// Turns SDL's keyboard and text events into the machine's key events: PC
// scan codes, each press paired with the character it types under the
// player's keyboard layout (from SDL's text input, in code page 437).
//
// SDL reports a press first and the text it types right after it. A press
// of a typing key is therefore held back until its text arrives, the next
// key event comes, or a short while has passed (an input method may be
// slow); then it goes out with its character, or without one, in which
// case the machine translates it as a US keyboard would. SDL's own key
// repeats are dropped together with the text they type: the machine
// repeats keys itself.

#include <SDL_events.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/core/host.h"
#include "platform/core/time.h"
#include "platform/sdl/key_bindings.h"

namespace orv {

class KeyEventTranslator {
 public:
  // How long a press waits for its text.
  static constexpr Nanos kTextWait = 30 * kMillisecond;

  // The player's key map; without one every key gives its own PC key.
  void SetBindings(KeyBindings bindings) { bindings_ = std::move(bindings); }

  // Takes one SDL_KEYDOWN, SDL_KEYUP or SDL_TEXTINPUT event at time `now`.
  void Take(const SDL_Event& event, Nanos now, std::vector<HostEvent>& out);
  // Sends a press that has waited long enough for its text.
  void Flush(Nanos now, std::vector<HostEvent>& out);
  // Sends a waiting press at once (the window lost the focus, say).
  void FlushNow(std::vector<HostEvent>& out);
  // Forgets a waiting press and any text still due for it.
  void Reset();
  // When the waiting press goes out by itself (kForever when none waits).
  Nanos deadline() const { return waiting_ ? deadline_ : kForever; }

 private:
  void TakeKeyDown(const SDL_KeyboardEvent& key, Nanos now, std::vector<HostEvent>& out);
  void TakeText(const char* text, std::vector<HostEvent>& out);

  KeyBindings bindings_;
  std::optional<HostEvent> waiting_;
  Nanos deadline_ = kForever;
  // The text that arrives next belongs to a press already sent without it
  // (or to a dropped repeat) and is dropped.
  bool drop_text_ = false;
};

}  // namespace orv
