// Text entry: the field, the echo, Backspace, Enter, the maximum length and
// the codes each mode accepts.

#include "tests/frontend/fixture.h"

namespace orv {
namespace {

using namespace orv::frontend_testing;

// Text cells are 8 by 8 pixels and counted from 1, so row 10 covers pixel rows 72 to 79 and column
// 6 starts at pixel 40. A field of 20 cells ends at pixel 199.
constexpr int kRow = 10, kColumn = 6;

struct InputRig : Rig {
  InputRig() { GraphicsScreen(machine); }
  // Types the keys, then runs the entry; true when it returned.
  bool Enter(const std::vector<ScriptKey>& keys, const std::string& mode = "Nothing",
             int maximum_length = 20, const std::string& fill = ".") {
    // The whole script is queued before the entry starts. Without an Enter that the entry accepts,
    // the keys run out while TextInput still waits and the result is false; tests use this to look
    // at an unfinished field.
    for (const ScriptKey& k : keys) host.Press(k);
    return RunUntilKeysRunOut(
        [&] { TextInput(state, kColumn, kRow, maximum_length, fill, 14, mode); });
  }
  std::string Field(int count = 20) {
    return TextOnScreen(machine.display(), kRow, kColumn, count);
  }
};

std::vector<ScriptKey> Typed(const std::string& text) {
  std::vector<ScriptKey> keys;
  // The local vector does not hide the namespace of the same name, because a name before :: is
  // looked up only among namespaces and types.
  for (char c : text) keys.push_back(keys::Char(c));
  return keys;
}

// The left side is taken by value, so a chain such as kEnter + Typed("A") + kEnter extends a copy
// and leaves the shared constants alone.
std::vector<ScriptKey> operator+(std::vector<ScriptKey> a, const std::vector<ScriptKey>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<ScriptKey> kEnter = {keys::Enter};
const std::vector<ScriptKey> kBackspace = {keys::Backspace};

TEST(TextInputTest, EditingAndEnter) {
  struct Case {
    const char* what;
    std::vector<ScriptKey> keys;
    std::string text;
  };
  const std::string twenty = "abcdefghijklmnopqrst";
  // Backspace after 21 letters must remove the t and not the u: 19 letters remain only if the
  // extra one was never stored.
  const Case cases[] = {
      {"Enter first does nothing", kEnter + Typed("A") + kEnter, "A"},
      {"Backspace on an empty field does nothing", kBackspace + kBackspace + Typed("B") + kEnter,
       "B"},
      {"Backspace after every character", Typed("A") + kBackspace + kEnter + Typed("C") + kEnter,
       "C"},
      {"the 21st character is ignored", Typed(twenty + "u") + kEnter, twenty},
      {"Backspace after the 21st leaves 19", Typed(twenty + "u") + kBackspace + kEnter,
       twenty.substr(0, 19)},
      {"letters keep their case", Typed("MiXeD 42") + kEnter, "MiXeD 42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputRig rig;
    EXPECT_TRUE(rig.Enter(c.keys));
    EXPECT_EQ(rig.state.EnteredText, c.text);
    // An entry that returned too early, say at the first Enter of the first case, would leave keys
    // in the script.
    EXPECT_TRUE(rig.host.ScriptDone());
  }
}

TEST(TextInputTest, EnterOnAnEmptyFieldKeepsWaiting) {
  InputRig rig;
  EXPECT_FALSE(rig.Enter(kEnter + kBackspace + kEnter));
  EXPECT_EQ(rig.state.EnteredText, "");
  EXPECT_EQ(rig.Field(), std::string(20, '.'));
}

TEST(TextInputTest, TheFieldShowsTheTextOverTheDots) {
  struct Case {
    std::vector<ScriptKey> keys;
    std::string field;
  };
  const Case cases[] = {
      {{}, std::string(20, '.')},
      {Typed("AB"), "AB" + std::string(18, '.')},
      {Typed("AB") + kBackspace, "A" + std::string(19, '.')},
      {Typed("ABC") + kBackspace + kBackspace + kBackspace, std::string(20, '.')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    InputRig rig;
    // Colour 4 on all 320 by 200 pixels marks whatever the entry has not drawn on.
    rig.machine.FillBox(0, 0, 319, 199, 4);
    EXPECT_FALSE(rig.Enter(c.keys));
    EXPECT_EQ(rig.Field(), c.field);
    EXPECT_EQ(TextColourAt(rig.machine.display(), kRow, kColumn), 14);
    // Nothing beyond the field and no cursor: the rest of the row and the
    // next row keep their colour.
    EXPECT_EQ(rig.machine.display().Pixel(8 * (kColumn + 20) + 3, 8 * kRow - 4), 4);
    // Pixel (51, 84) lies in text row 11, under the field. The check before it reads (211, 76), in
    // the field's own row but right of its last pixel.
    EXPECT_EQ(rig.machine.display().Pixel(8 * kColumn + 3, 8 * kRow + 4), 4);
  }
}

TEST(TextInputTest, ABlankFillDrawsNoField) {
  InputRig rig;
  rig.machine.FillBox(0, 0, 319, 199, 4);
  EXPECT_FALSE(rig.Enter(Typed("AB") + kBackspace, "Nothing", 20, " "));
  EXPECT_EQ(TextOnScreen(rig.machine.display(), kRow, kColumn, 2), "A ");
  // The cells beyond the one Backspace blanked were never drawn.
  EXPECT_EQ(rig.machine.display().Pixel(8 * (kColumn + 1) + 3, 8 * kRow - 4), 4);
}

TEST(TextInputTest, EachModeAcceptsItsCodes) {
  struct Case {
    int code;
    bool in_nothing, in_file_name;
  };
  const Case cases[] = {
      {'0', true, true},  {'9', true, true},   {'A', true, true},   {'Z', true, true},
      {'a', true, true},  {'z', true, true},   {' ', true, false},  {'!', true, false},
      {'.', true, false}, {'~', true, false},  {'{', true, false},  {130, true, false},
      {175, true, false}, {176, false, false}, {200, false, false}, {255, false, false},
  };
  // The small-letter "filename" is judged by the in_nothing column, since the mode's name counts
  // only in its exact case.
  for (const char* mode : {"Nothing", "FileName", "filename"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << mode << ", code " << c.code);
      const bool accepted = std::string(mode) == "FileName" ? c.in_file_name : c.in_nothing;
      InputRig rig;
      // The x gives the field a character even when the code is refused; otherwise Enter would
      // meet an empty field and the entry would keep waiting.
      EXPECT_TRUE(rig.Enter({CodeKey(c.code), keys::Char('x'), keys::Enter}, mode));
      const std::string expected = accepted ? std::string{static_cast<char>(c.code), 'x'} : "x";
      EXPECT_EQ(rig.state.EnteredText, expected);
    }
  }
}

TEST(TextInputTest, KeysWithoutACharacterAndControlCodesAreIgnored) {
  const std::vector<ScriptKey> ignored = {
      keys::Up,  keys::Down, keys::Left, keys::Right, keys::Esc,
      ScriptKey{59, false, std::nullopt},  // F1
      ScriptKey{15, false, 9},             // Tab
      ScriptKey{0x53, true, std::nullopt}, // Delete
      keys::LeftCtrl, keys::LeftAlt,
  };
  for (const char* mode : {"Nothing", "FileName"}) {
    SCOPED_TRACE(mode);
    InputRig rig;
    // The letters on both sides show that the ignored keys neither edit the text, move the place
    // of entry nor end it.
    EXPECT_TRUE(rig.Enter(Typed("a") + ignored + Typed("b") + kEnter, mode));
    EXPECT_EQ(rig.state.EnteredText, "ab");
  }
}

TEST(TextInputTest, ShortFieldsAndTheStateLeftBehind) {
  InputRig rig;
  EXPECT_TRUE(rig.Enter(Typed("xyz") + kEnter, "Nothing", 2));
  EXPECT_EQ(rig.state.EnteredText, "xy");
  // The third cell lies beyond the two-cell field, so it must read as blank and not as a dot or
  // the refused z.
  EXPECT_EQ(rig.Field(3), "xy ");
  const Display& d = rig.machine.display();
  EXPECT_EQ(d.text_foreground(), 14);
  EXPECT_EQ(d.cursor_row(), kRow + 1);
  EXPECT_EQ(d.cursor_column(), 1);

  // A second entry starts from an empty text.
  EXPECT_TRUE(rig.Enter(Typed("q") + kEnter));
  // The same state is used again, so text left from the first entry would give "xyq".
  EXPECT_EQ(rig.state.EnteredText, "q");
}

}  // namespace
}  // namespace orv
