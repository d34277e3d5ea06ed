// The keyboard buffer, ReadKey and WaitKey, typematic repeat and the
// translation of keys into characters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/rig.h"

namespace orv {
namespace {

// A key that the host reports without a character.
constexpr ScriptKey Key(uint8_t scan, bool extended = false) {
  return ScriptKey{scan, extended, std::nullopt};
}

constexpr ScriptKey kLeftShift = Key(42), kRightAlt = Key(56, true), kCapsLock = Key(58),
                    kNumLock = Key(69), kKeypadUp = Key(72), kF1 = Key(59), kF12 = Key(88),
                    kA = Key(30), kOne = Key(2), kSemicolon = Key(39), kZ = Key(44);

std::string Extended(int code) { return std::string{'\0', static_cast<char>(code)}; }

// A machine whose shift and lock byte the program's start-up has cleared.
struct ClearedRig : Rig {
  ClearedRig() {
    machine.SetKeyboardFlags(0x3F);
    machine.SetKeyboardFlags(0x40);
  }
  void Tap(const ScriptKey& key) {
    host.PressAt(host.Now(), key, 0);
  }
  // Polls the clock until the machine's clock has reached `until`.
  void RunUntil(Nanos until) {
    while (machine.clock() < until) machine.Timer();
  }
};

TEST(ReadKeyTest, ArrowsGiveNulAndTheScanCode) {
  ClearedRig rig;
  rig.Tap(keys::Up);
  rig.Tap(keys::Char('x'));
  EXPECT_EQ(rig.machine.ReadKey(), Extended(72));
  EXPECT_EQ(rig.machine.ReadKey(), "x");
  EXPECT_EQ(rig.machine.ReadKey(), "");
}

TEST(WaitKeyTest, AnExtendedKeyGivesNulThenItsScanCodeAtTheNextCall) {
  ClearedRig rig;
  rig.host.Press(keys::Down);
  EXPECT_EQ(rig.machine.WaitKey(), std::string(1, '\0'));
  EXPECT_EQ(rig.machine.WaitKey(), "P");  // 80, without another key
  EXPECT_TRUE(rig.host.ScriptDone());
}

TEST(WaitKeyTest, ShiftCtrlAltAndTheLocksAloneTypeNothing) {
  ClearedRig rig;
  for (const ScriptKey& key : {keys::LeftCtrl, keys::LeftAlt, kLeftShift, kCapsLock, kNumLock})
    rig.host.Press(key);
  rig.host.Type("q");
  EXPECT_EQ(rig.machine.WaitKey(), "Q");  // Caps Lock is on now
  EXPECT_EQ(rig.machine.ReadKey(), "");
}

TEST(WaitKeyTest, TypedCapitalsAndShiftedSignsArriveAsTyped) {
  // The machine takes a letter's case from its own Shift state, so the
  // script holds Shift around every key that needs it, as a player does.
  ClearedRig rig;
  const std::string text = "Hi! Zed_42 \"A|b\" ~{Q}?";
  rig.host.Type(text);
  std::string typed;
  for (size_t i = 0; i < text.size(); ++i) typed += rig.machine.WaitKey();
  EXPECT_EQ(typed, text);
  EXPECT_EQ(rig.machine.keyboard().flags(), 0);  // Shift is up again
}

TEST(KeyboardBufferTest, HoldsFifteenKeysAndDropsTheRest) {
  ClearedRig rig;
  rig.host.PressAt(rig.host.Now(), keys::Char('a'), 5 * kSecond);  // repeats meanwhile
  rig.RunUntil(6 * kSecond);
  int keys_read = 0;
  while (!rig.machine.ReadKey().empty()) ++keys_read;
  EXPECT_EQ(keys_read, 15);
}

// Presses and repeats of the Up arrow held for one second, counted by a slot.
int EventsOfAKeyHeldOneSecond(const std::string& command) {
  ClearedRig rig;
  if (!command.empty()) rig.machine.RunCommand(command);
  int events = 0;
  rig.machine.DefineKey(15, 128, scan::kUp);
  rig.machine.SetKeyHandler(15, [&] { ++events; });
  rig.machine.EnableKey(15);
  const Nanos start = rig.host.Now();
  rig.host.PressAt(start, keys::Up, 1000 * kMillisecond);
  rig.RunUntil(start + 1500 * kMillisecond);
  return events;
}

TEST(TypematicTest, RepeatRateFollowsTheKeyboardRateCommand) {
  struct Case {
    std::string command;
    int events;  // the press and its repeats within the second
  };
  const Case cases[] = {
      {"", 7},  // default: after 500 ms, 10.9 a second
      {"MODE CON RATE=32 DELAY=1 > nul", 24},  // after 250 ms, 30 a second
      {"mode con rate=32 delay=1 >nul", 24},
      {"MODE CON RATE=33 DELAY=1 > nul", 7},  // out of range: nothing changes
      {"FORMAT C:", 7},
      {"", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(EventsOfAKeyHeldOneSecond(c.command), c.events);
  }
}

TEST(TypematicTest, OnlyTheLastKeyPressedRepeats) {
  ClearedRig rig;
  const Nanos start = rig.host.Now();
  rig.host.PressAt(start, keys::Char('a'), 2 * kSecond);
  rig.host.PressAt(start + 100 * kMillisecond, keys::Char('b'), 700 * kMillisecond);
  rig.RunUntil(start + 3 * kSecond);
  std::string typed;
  for (std::string k = rig.machine.ReadKey(); !k.empty(); k = rig.machine.ReadKey()) typed += k;
  // b repeats from 600 ms until its release at 800 ms; a does not resume.
  EXPECT_EQ(typed, "abbbb");
}

TEST(KeyboardFlagsTest, ShiftCtrlAltFollowTheKeysAndLocksToggleOnPresses) {
  ClearedRig rig;
  Keyboard& kb = rig.machine.keyboard();
  auto boundary = [&] { rig.machine.SetKeyboardFlags(0xFF); };
  rig.host.KeyDownAt(0, kLeftShift);
  rig.host.KeyDownAt(0, keys::LeftCtrl);
  rig.host.KeyDownAt(0, kRightAlt);
  boundary();
  EXPECT_EQ(kb.flags(), Keyboard::kLeftShift | Keyboard::kCtrl | Keyboard::kAlt);
  rig.host.KeyUpAt(0, kLeftShift);
  boundary();
  EXPECT_EQ(kb.flags(), Keyboard::kCtrl | Keyboard::kAlt);
  HostEvent lost_focus;
  lost_focus.kind = HostEvent::Kind::ReleaseAll;
  rig.host.EventAt(0, lost_focus);
  boundary();
  EXPECT_EQ(kb.flags(), 0);
  EXPECT_EQ(kb.NextRepeat(), kForever);

  // Caps Lock held for two seconds toggles once, not at every repeat.
  const Nanos start = rig.host.Now();
  rig.host.PressAt(start, kCapsLock, 2 * kSecond);
  rig.RunUntil(start + kSecond);
  EXPECT_EQ(kb.flags(), Keyboard::kCapsLock);
  rig.RunUntil(start + 3 * kSecond);
  rig.Tap(kCapsLock);
  boundary();
  EXPECT_EQ(kb.flags(), 0);
  rig.Tap(Key(82, true));  // the grey Insert key
  boundary();
  EXPECT_EQ(kb.flags(), Keyboard::kInsert);
}

// The characters keys type under the machine's own shift and lock state.
TEST(KeyTranslationTest, UsKeyboardWhenTheHostReportsNoCharacter) {
  struct Case {
    const char* what;
    std::vector<ScriptKey> held;  // pressed before, and still down
    std::vector<ScriptKey> locks;  // pressed and released before
    ScriptKey key;
    std::string typed;
  };
  const ScriptKey kLeftCtrl = keys::LeftCtrl, kLeftAlt = keys::LeftAlt;
  const Case cases[] = {
      {"Esc", {}, {}, Key(1), "\x1b"},
      {"Enter", {}, {}, Key(28), "\r"},
      {"Backspace", {}, {}, Key(14), "\b"},
      {"Tab", {}, {}, Key(15), "\t"},
      {"Shift+Tab", {kLeftShift}, {}, Key(15), Extended(15)},
      {"Space", {}, {}, Key(57), " "},
      {"letter", {}, {}, kA, "a"},
      {"Shift+letter", {kLeftShift}, {}, kA, "A"},
      {"Caps Lock letter", {}, {kCapsLock}, kA, "A"},
      {"Caps Lock Shift+letter", {kLeftShift}, {kCapsLock}, kA, "a"},
      {"digit", {}, {}, kOne, "1"},
      {"Shift+digit", {kLeftShift}, {}, kOne, "!"},
      {"Caps Lock digit", {}, {kCapsLock}, kOne, "1"},
      {"punctuation", {}, {}, kSemicolon, ";"},
      {"Shift+punctuation", {kLeftShift}, {}, kSemicolon, ":"},
      {"Ctrl+A", {kLeftCtrl}, {}, kA, "\x01"},
      {"Ctrl+Z", {kLeftCtrl}, {}, kZ, "\x1a"},
      {"Alt+A", {kLeftAlt}, {}, kA, Extended(30)},
      {"grey Up", {}, {}, keys::Up, Extended(72)},
      {"grey Up, Num Lock on", {}, {kNumLock}, keys::Up, Extended(72)},
      {"Ctrl+grey Left", {kLeftCtrl}, {}, keys::Left, Extended(115)},
      {"keypad 8", {}, {}, kKeypadUp, Extended(72)},
      {"keypad 8, Num Lock on", {}, {kNumLock}, kKeypadUp, "8"},
      {"keypad 8, Num Lock on, Shift", {kLeftShift}, {kNumLock}, kKeypadUp, Extended(72)},
      {"F1", {}, {}, kF1, Extended(59)},
      {"Shift+F1", {kLeftShift}, {}, kF1, Extended(84)},
      {"F12", {}, {}, kF12, Extended(134)},
      {"Delete", {}, {}, Key(83, true), Extended(83)},
      {"Shift alone", {}, {}, kLeftShift, ""},
      {"Ctrl alone", {}, {}, kLeftCtrl, ""},
      {"Alt alone", {}, {}, kLeftAlt, ""},
      {"Caps Lock alone", {}, {}, kCapsLock, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Keyboard kb;
    kb.AndFlags(0);
    for (const ScriptKey& k : c.locks) {
      kb.Press(k.scan, k.extended, std::nullopt, 0);
      kb.Release(k.scan, k.extended);
    }
    for (const ScriptKey& k : c.held) kb.Press(k.scan, k.extended, std::nullopt, 0);
    while (!kb.ReadKey().empty()) {
    }
    kb.Press(c.key.scan, c.key.extended, std::nullopt, 0);
    EXPECT_EQ(kb.ReadKey(), c.typed);
    EXPECT_EQ(kb.ReadKey(), "");
  }
}

TEST(KeyTranslationTest, TheHostsCharacterKeepsItsLayoutButNotItsLocks) {
  struct Case {
    const char* what;
    std::vector<ScriptKey> held;
    uint8_t scan;
    uint8_t host_character;
    std::string typed;
  };
  const Case cases[] = {
      {"a letter of code page 437", {}, 0x56, 0x82, "\x82"},
      {"an upper-case letter while the machine's Caps Lock is off", {}, 30, 'A', "a"},
      {"Shift with a letter", {kLeftShift}, 30, 'a', "A"},
      {"a layout's punctuation", {}, 12, '\'', "'"},
      {"AltGr", {kRightAlt}, 16, '@', "@"},
      {"left Alt", {keys::LeftAlt}, 16, 'q', Extended(16)},
      {"Ctrl", {keys::LeftCtrl}, 30, 'a', "\x01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Keyboard kb;
    kb.AndFlags(0);
    for (const ScriptKey& k : c.held) kb.Press(k.scan, k.extended, std::nullopt, 0);
    kb.Press(c.scan, false, c.host_character, 0);
    EXPECT_EQ(kb.ReadKey(), c.typed);
  }
}

}  // namespace
}  // namespace orv
