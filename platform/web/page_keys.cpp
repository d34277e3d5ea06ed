// The page's key events through the table of keyboard keys.

#include "platform/web/page_keys.h"

#include <optional>
#include <string>

#include "platform/display/cp437.h"
#include "platform/input/keyboard_keys.h"
#include "platform/input/scan_codes.h"

namespace orv {

namespace {

// The code page 437 code of `key` when it is one character that the code
// page has; none for key names ("Shift", "Dead") and anything else.
std::optional<uint8_t> TypedCharacter(std::string_view key) {
  const std::optional<std::string> codes = Utf8ToCp437(std::string(key));
  if (!codes || codes->size() != 1) return std::nullopt;
  const auto c = static_cast<uint8_t>((*codes)[0]);
  if (c < 32) return std::nullopt;
  return c;
}

HostEvent Event(bool down, uint8_t scan, bool extended) {
  HostEvent e;
  e.kind = down ? HostEvent::Kind::KeyDown : HostEvent::Kind::KeyUp;
  e.scan = scan;
  e.extended = extended;
  return e;
}

}  // namespace

void TranslatePageKey(const PageKey& key, std::vector<HostEvent>& out) {
  const KeyboardKey* known = KeyboardKeyByCode(key.code);
  if (!known && key.code.empty()) known = KeyboardKeyByCode(key.key);
  if (!known) return;
  HostEvent e = Event(key.down, known->pc.scan, known->pc.extended);
  if (key.down && known->types_character && !key.chord) {
    if (std::optional<uint8_t> c = TypedCharacter(key.key)) {
      e.has_character = true;
      e.character = *c;
    }
  }
  out.push_back(e);
}

void AppendTypedText(std::string_view utf8, std::vector<HostEvent>& out) {
  // One character at a time, so that one the code page lacks costs only itself.
  size_t i = 0;
  while (i < utf8.size()) {
    size_t length = 1;
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    const std::string_view one = utf8.substr(i, length);
    i += length;
    const std::optional<uint8_t> c = TypedCharacter(one);
    if (!c) continue;
    // The machine gives a letter the case of its own Shift state: a
    // capital comes with the left Shift held around it.
    const bool capital = *c >= 'A' && *c <= 'Z';
    if (capital) out.push_back(Event(true, scan::kLeftShift, false));
    HostEvent down = Event(true, 0, false);
    down.has_character = true;
    down.character = *c;
    out.push_back(down);
    out.push_back(Event(false, 0, false));
    if (capital) out.push_back(Event(false, scan::kLeftShift, false));
  }
}

}  // namespace orv
