// The table of keyboard keys that the hosts share: the browser's names of
// keys give the same PC keys as the USB usages (SDL's scancodes) do.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/input/keyboard_keys.h"

namespace orv {
namespace {

TEST(KeyboardKeysTest, BrowserNamesGiveThePcKeysOfTheirPlace) {
  struct Case {
    const char* code;
    int scan;
    bool extended;
    bool types;
  };
  const Case cases[] = {
      {"Escape", 1, false, false},      {"Digit1", 2, false, true},
      {"Digit0", 11, false, true},      {"Equal", 13, false, true},
      {"Backspace", 14, false, false},  {"Tab", 15, false, false},
      {"KeyQ", 16, false, true},        {"Enter", 28, false, false},
      {"NumpadEnter", 28, true, false}, {"ControlLeft", 29, false, false},
      {"ControlRight", 29, true, false}, {"KeyA", 30, false, true},
      {"Backquote", 41, false, true},   {"ShiftLeft", 42, false, false},
      {"Backslash", 43, false, true},   {"KeyZ", 44, false, true},
      {"Slash", 53, false, true},       {"NumpadDivide", 53, true, false},
      {"ShiftRight", 54, false, false}, {"AltLeft", 56, false, false},
      {"AltRight", 56, true, false},    {"Space", 57, false, true},
      {"F1", 59, false, false},         {"F10", 68, false, false},
      {"Numpad8", 72, false, false},    {"ArrowUp", 72, true, false},
      {"Numpad4", 75, false, false},    {"ArrowLeft", 75, true, false},
      {"ArrowRight", 77, true, false},  {"ArrowDown", 80, true, false},
      {"Home", 71, true, false},        {"Delete", 83, true, false},
      {"IntlBackslash", 86, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const KeyboardKey* key = KeyboardKeyByCode(c.code);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->pc.scan, c.scan);
    EXPECT_EQ(key->pc.extended, c.extended);
    EXPECT_EQ(key->types_character, c.types);
  }
  // The hosts' own keys, names of no key and keys the period's keyboard
  // lacks give nothing.
  for (const char* code : {"F11", "F12", "", "keya", "KeyA ", "AudioVolumeUp", "IntlYen"})
    EXPECT_EQ(KeyboardKeyByCode(code), nullptr) << '"' << code << '"';
}

TEST(KeyboardKeysTest, EveryKeyIsFoundByItsUsageAndByItsNameAlike) {
  std::set<int> usages;
  std::set<std::string> names;
  for (const KeyboardKey& key : KeyboardKeys()) {
    SCOPED_TRACE(key.usage);
    EXPECT_TRUE(usages.insert(key.usage).second) << "usage listed twice";
    EXPECT_EQ(KeyboardKeyByUsage(key.usage), &key);
    if (key.code.empty()) continue;
    EXPECT_TRUE(names.insert(std::string(key.code)).second) << key.code << " listed twice";
    EXPECT_EQ(KeyboardKeyByCode(key.code), &key);
  }
  // The USB usages of F11, F12, Print Screen and of no key at all.
  for (int usage : {0x44, 0x45, 0x46, 0, 3, 255, -1, 4096})
    EXPECT_EQ(KeyboardKeyByUsage(usage), nullptr) << usage;
}

}  // namespace
}  // namespace orv
