// The page's keys as the machine's key events: the physical key by the
// browser's name through the shared table, the character the player's
// layout types in code page 437.

#include "platform/web/page_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orv {
namespace {

// Two routes from the page to key events are checked against tables. Single keys go through
// TranslatePageKey, which must give one event or none; whole text goes through AppendTypedText,
// which must give an exact sequence of presses and releases. In both, the physical key and the
// typed character are compared separately, since either can be there without the other.
struct Expected {
  uint8_t scan;
  bool extended;
  // Empty means that the event comes but carries no character, as for a dead key or a release.
  std::optional<uint8_t> character;
};

TEST(PageKeysTest, KeysGiveTheirPcKeyAndTheCharacterTheLayoutTypes) {
  struct Case {
    const char* what;
    PageKey key;
    // Empty means that no event may come at all, which is stricter than an event without a
    // character.
    std::optional<Expected> expected;
  };
  // Rows that differ in one respect belong together: ArrowUp and Numpad8 share scan code 72 and
  // are told apart only by the extended flag, and KeyA and KeyQ both type 'a' but keep their own
  // scan codes, 0x1E and 0x10.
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
    // A new list for each case, so the count below covers this key's events alone.
    std::vector<HostEvent> events;
    TranslatePageKey(c.key, events);
    if (!c.expected) {
      EXPECT_TRUE(events.empty());
      continue;
    }
    // This has to stop the test on a wrong count, because events[0] is read next.
    ASSERT_EQ(events.size(), 1u);
    const HostEvent& e = events[0];
    EXPECT_EQ(e.kind, c.key.down ? HostEvent::Kind::KeyDown : HostEvent::Kind::KeyUp);
    EXPECT_EQ(e.scan, c.expected->scan);
    EXPECT_EQ(e.extended, c.expected->extended);
    EXPECT_EQ(e.has_character, c.expected->character.has_value());
    // The value is compared only where one is expected; the line above has already checked whether
    // there is one.
    if (c.expected->character) {
      EXPECT_EQ(e.character, *c.expected->character);
    }
  }
}

TEST(PageKeysTest, TextOfADeviceKeyboardIsTypedOnScanCodeZeroCapitalsShifted) {
  std::vector<HostEvent> events;
  AppendTypedText("Zo\xC3\xAB\xE2\x82\xAC!", events);  // Zoë€!: no euro sign in the code page
  // Hides the outer type of the same name: a sequence mixes presses and releases, so the kind is
  // listed, while the extended flag must be false throughout and is checked in the loop.
  struct Expected {
    HostEvent::Kind kind;
    uint8_t scan;
    std::optional<uint8_t> character;
  };
  const auto down = HostEvent::Kind::KeyDown, up = HostEvent::Kind::KeyUp;
  // The capital takes four events, with Shift (42) going down before the letter and up after it.
  // The other three characters take two each and the euro sign none, which makes 4 + 3 * 2 = 10.
  const Expected expected[] = {
      {down, 42, {}},   {down, 0, 'Z'}, {up, 0, {}}, {up, 42, {}},  {down, 0, 'o'}, {up, 0, {}},
      {down, 0, 0x89},  {up, 0, {}},    {down, 0, '!'}, {up, 0, {}},
  };
  // Equal sizes are required before the loop, which indexes both lists with the same i.
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].kind, expected[i].kind);
    EXPECT_EQ(events[i].scan, expected[i].scan);
    EXPECT_FALSE(events[i].extended);
    EXPECT_EQ(events[i].has_character, expected[i].character.has_value());
    if (expected[i].character) {
      EXPECT_EQ(events[i].character, *expected[i].character);
    }
  }
}

}  // namespace
}  // namespace orv
