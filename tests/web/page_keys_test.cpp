// The page's keys as the machine's key events: the physical key by the
// browser's name through the shared table, the character the player's
// layout types in code page 437.

#include "platform/web/page_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orv {
namespace {

struct Expected {
  uint8_t scan;
  bool extended;
  std::optional<uint8_t> character;
};

TEST(PageKeysTest, KeysGiveTheirPcKeyAndTheCharacterTheLayoutTypes) {
  struct Case {
    const char* what;
    PageKey key;
    std::optional<Expected> expected;
  };
  const Case cases[] = {
      {"a letter", {true, "KeyA", "a"}, Expected{0x1E, false, 'a'}},
      {"a capital", {true, "KeyA", "A"}, Expected{0x1E, false, 'A'}},
      {"the layout's letter (AZERTY's A is at Q)", {true, "KeyQ", "a"}, Expected{0x10, false, 'a'}},
      {"a letter of code page 437", {true, "Digit2", "\xC3\xA9"}, Expected{0x03, false, 0x82}},
      {"a character the code page lacks",
       {true, "KeyE", "\xE2\x82\xAC"},
       Expected{0x12, false, {}}},
      {"a dead key", {true, "BracketLeft", "Dead"}, Expected{0x1A, false, {}}},
      {"Space", {true, "Space", " "}, Expected{57, false, ' '}},
      {"a chord with Ctrl", {true, "KeyX", "x", true}, Expected{0x2D, false, {}}},
      {"the separate arrow", {true, "ArrowUp", "ArrowUp"}, Expected{72, true, {}}},
      {"the keypad's arrow", {true, "Numpad8", "8"}, Expected{72, false, {}}},
      {"the right Ctrl", {true, "ControlRight", "Control"}, Expected{29, true, {}}},
      {"Enter", {true, "Enter", "Enter"}, Expected{28, false, {}}},
      {"a key going up", {false, "KeyA", "a"}, Expected{0x1E, false, {}}},
      {"a touch keyboard's Enter (no code)", {true, "", "Enter"}, Expected{28, false, {}}},
      {"a touch keyboard's Backspace", {true, "", "Backspace"}, Expected{14, false, {}}},
      {"a touch keyboard's letter (no code)", {true, "", "a"}, std::nullopt},
      {"the fullscreen key", {true, "F11", "F11"}, std::nullopt},
      {"a key the PC has not", {true, "AudioVolumeUp", "AudioVolumeUp"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<HostEvent> events;
    TranslatePageKey(c.key, events);
    if (!c.expected) {
      EXPECT_TRUE(events.empty());
      continue;
    }
    ASSERT_EQ(events.size(), 1u);
    const HostEvent& e = events[0];
    EXPECT_EQ(e.kind, c.key.down ? HostEvent::Kind::KeyDown : HostEvent::Kind::KeyUp);
    EXPECT_EQ(e.scan, c.expected->scan);
    EXPECT_EQ(e.extended, c.expected->extended);
    EXPECT_EQ(e.has_character, c.expected->character.has_value());
    if (c.expected->character) {
      EXPECT_EQ(e.character, *c.expected->character);
    }
  }
}

TEST(PageKeysTest, TextOfADeviceKeyboardIsTypedOnScanCodeZero) {
  std::vector<HostEvent> events;
  AppendTypedText("Zo\xC3\xAB\xE2\x82\xAC!",
                  events);  // Zoë€!: the euro sign is not in the code page
  const uint8_t typed[] = {'Z', 'o', 0x89, '!'};
  ASSERT_EQ(events.size(), 2 * std::size(typed));
  for (size_t i = 0; i < std::size(typed); ++i) {
    const HostEvent& down = events[2 * i];
    const HostEvent& up = events[2 * i + 1];
    EXPECT_EQ(down.kind, HostEvent::Kind::KeyDown);
    EXPECT_EQ(down.scan, 0);
    EXPECT_TRUE(down.has_character);
    EXPECT_EQ(down.character, typed[i]);
    EXPECT_EQ(up.kind, HostEvent::Kind::KeyUp);
    EXPECT_EQ(up.scan, 0);
  }
}

}  // namespace
}  // namespace orv
