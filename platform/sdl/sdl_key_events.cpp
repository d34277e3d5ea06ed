// SDL's key and text events as PC key events, each press with the character it typed.

#include "platform/sdl/sdl_key_events.h"

#include <string>

#include "platform/display/cp437.h"
#include "platform/sdl/sdl_keymap.h"

namespace orv {

namespace {

HostEvent KeyEvent(HostEvent::Kind kind, const PcKey& key) {
  HostEvent e;
  e.kind = kind;
  e.scan = key.scan;
  e.extended = key.extended;
  return e;
}

// A character typed without a key the machine knows (an input method's
// text, a key of a foreign keyboard): pressed and released on scan code 0,
// which no key slot is defined on.
void AppendTypedCharacter(uint8_t character, std::vector<HostEvent>& out) {
  HostEvent down = KeyEvent(HostEvent::Kind::KeyDown, PcKey{0, false});
  down.has_character = true;
  down.character = character;
  out.push_back(down);
  out.push_back(KeyEvent(HostEvent::Kind::KeyUp, PcKey{0, false}));
}

}  // namespace

void KeyEventTranslator::Take(const SDL_Event& event, Nanos now, std::vector<HostEvent>& out) {
  switch (event.type) {
    case SDL_KEYDOWN:
      TakeKeyDown(event.key, now, out);
      break;
    case SDL_KEYUP:
      FlushNow(out);
      if (std::optional<PcKey> key = bindings_.PcKeyFor(event.key.keysym.scancode))
        out.push_back(KeyEvent(HostEvent::Kind::KeyUp, *key));
      break;
    case SDL_TEXTINPUT:
      TakeText(event.text.text, out);
      break;
    default:
      break;
  }
}

void KeyEventTranslator::TakeKeyDown(const SDL_KeyboardEvent& key, Nanos now,
                                     std::vector<HostEvent>& out) {
  FlushNow(out);
  if (key.repeat) {
    drop_text_ = true;
    return;
  }
  drop_text_ = false;
  std::optional<PcKey> pc = bindings_.PcKeyFor(key.keysym.scancode);
  if (!pc) {
    // A key the machine has no PC key for still types its text, which
    // arrives on its own; one bound to none gives nothing.
    drop_text_ = bindings_.GivesNothing(key.keysym.scancode);
    return;
  }
  HostEvent down = KeyEvent(HostEvent::Kind::KeyDown, *pc);
  // With Ctrl or the left Alt held the host types nothing the machine could
  // use; the machine makes the key's code itself. The right Alt is AltGr on
  // many layouts and types characters.
  const bool chord = key.keysym.mod & (KMOD_CTRL | KMOD_LALT);
  if (bindings_.TypesCharacter(key.keysym.scancode) && !chord) {
    waiting_ = down;
    deadline_ = now + kTextWait;
  } else {
    out.push_back(down);
    drop_text_ = true;
  }
}

void KeyEventTranslator::TakeText(const char* text, std::vector<HostEvent>& out) {
  if (drop_text_) {
    drop_text_ = false;
    return;
  }
  // Text that is not valid or holds a character code page 437 lacks types
  // nothing the machine can show.
  std::optional<std::string> codes = Utf8ToCp437(text);
  size_t next = 0;
  if (waiting_) {
    if (codes && !codes->empty()) {
      waiting_->has_character = true;
      waiting_->character = static_cast<uint8_t>((*codes)[0]);
      next = 1;
    }
    out.push_back(*waiting_);
    waiting_.reset();
  }
  if (codes)
    for (; next < codes->size(); ++next) AppendTypedCharacter(static_cast<uint8_t>((*codes)[next]), out);
}

void KeyEventTranslator::Flush(Nanos now, std::vector<HostEvent>& out) {
  if (waiting_ && now >= deadline_) FlushNow(out);
}

void KeyEventTranslator::FlushNow(std::vector<HostEvent>& out) {
  if (!waiting_) return;
  out.push_back(*waiting_);
  waiting_.reset();
  drop_text_ = true;  // text that comes after all would type the key twice
}

void KeyEventTranslator::Reset() {
  waiting_.reset();
  drop_text_ = false;
}

}  // namespace orv
