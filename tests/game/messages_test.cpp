// The game's messages: texts and places, the fade through palette entry 16,
// the keys that close them, and the box restored from the background.

#include <gtest/gtest.h>

#include "tests/game/game_rig.h"

namespace orv::test {
namespace {

struct Line {
  int row, column;
  const char* text;
};

struct MessageCase {
  const char* kind;
  int lives;
  std::vector<Line> lines;
};

const MessageCase kMessages[] = {
    {"Pause", 3, {{12, 10, "Pause - Press any key"}}},
    {"Lives", 3, {{12, 12, "You have 3 lives"}}},
    {"Lives", 2, {{12, 9, "You have still 2 lives"}}},
    {"Lives", 1, {{12, 9, "This is your last life!"}}},
    {"Won", 2, {{11, 8, "Congratulations, you won!"}, {12, 8, "You are now an Orvantis"}, {13, 13, "Press any key..."}}},
    {"Lost", 0, {{11, 8, "Oh no, you lost the game!"}, {12, 9, "I hope you'll do better"}, {13, 9, "next time. Press a key.."}}},
};

TEST(MessagesTest, TextFadesInWaitsForAKeyAndTheBoxShowsTheBackgroundAgain) {
  for (const MessageCase& c : kMessages) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.lives));
    GameRig r;
    SharedState& s = r.state;
    Screen background = StartPlay(r);
    r.machine.PutImage(s.Enemy1Image, 154, 60, 80, PutAction::Copy);  // an enemy in the box area
    Screen before = r.Snap();
    s.Lives = c.lives;
    Screen during{};
    PaletteEntry colour{};
    r.host.on_key_wait = [&] {
      during = r.Snap();
      colour = r.machine.display().palette()[16];
    };
    r.host.Press(keys::Enter);
    ShowMessage(s, c.kind);
    for (const Line& line : c.lines) EXPECT_TRUE(ShowsText(during, line.row, line.column, line.text, 16)) << line.text;
    EXPECT_EQ(At(during, 50, 77), 16);
    EXPECT_EQ(At(during, 260, 106), 16);
    EXPECT_EQ(At(during, 52, 79), 0);
    EXPECT_EQ(colour.red, 10);
    EXPECT_EQ(colour.green, 60);
    EXPECT_EQ(colour.blue, 60);
    const PaletteEntry& after = r.machine.display().palette()[16];
    EXPECT_EQ(after.red, 10);
    EXPECT_EQ(after.green, 20);
    EXPECT_EQ(after.blue, 20);
    // The enemy in the box has vanished; all else is as before.
    Screen want = before;
    for (int y = 77; y <= 106; ++y)
      for (int x = 50; x <= 260; ++x) want[y * Display::kWidth + x] = At(background, x, y);
    EXPECT_TRUE(SameScreen(r.Snap(), want));
  }
}

TEST(MessagesTest, GameKeysAreOffWhileItWaitsAndOnAfterwards) {
  GameRig r;
  SharedState& s = r.state;
  StartPlay(r);
  EnableGameKeys(s);
  // Ctrl and Alt type nothing and leave the message up; Esc closes it and
  // goes no further.
  r.host.Press(keys::LeftCtrl);
  r.host.Press(keys::LeftAlt);
  r.host.Press(keys::Esc);
  ShowMessage(s, "Pause");
  EXPECT_TRUE(r.host.ScriptDone());
  EXPECT_EQ(s.GameOver, 0);
  EXPECT_EQ(s.ShotActive[0], 0);
  EXPECT_EQ(s.Bombs, 3);
  // Afterwards the slots are on again.
  r.host.PressAt(r.machine.clock() + Seconds(0.01), keys::LeftCtrl);
  for (int i = 0; i < 200 && s.ShotActive[0] == 0; ++i) r.machine.Timer();
  EXPECT_EQ(s.ShotActive[0], 1);
}

TEST(MessagesTest, AnArrowKeyLeavesItsSecondCharacterForTheNextMessage) {
  GameRig r;
  SharedState& s = r.state;
  StartPlay(r);
  r.host.Press(keys::Up);
  ShowMessage(s, "Pause");
  ASSERT_TRUE(r.host.ScriptDone());
  ShowMessage(s, "Pause");  // closed at once by the scan code left behind
  EXPECT_EQ(s.ShipY[0], 124);
  EXPECT_THROW(ShowMessage(s, "Pause"), ScriptEnded);  // now it waits
}

TEST(MessagesTest, AKeyPressedWhileTheTextFadesOutClosesTheNextMessage) {
  GameRig r;
  SharedState& s = r.state;
  StartPlay(r);
  EnableGameKeys(s);
  // A letter pressed as soon as the fade-out has begun (entry 16 has been
  // at its brightest and is dimming), while the game's keys are still off.
  bool brightest = false;
  int pressed_at_green = -1;
  r.host.on_poll = [&](std::vector<HostEvent>&) {
    const int green = r.machine.display().palette()[16].green;
    brightest = brightest || green == 60;
    if (brightest && green < 60 && pressed_at_green < 0) {
      pressed_at_green = green;
      r.host.PressAt(r.host.Now(), keys::Char('x'), 0);
    }
  };
  r.host.Press(keys::Char('q'));
  ShowMessage(s, "Pause");
  ASSERT_TRUE(r.host.ScriptDone());
  EXPECT_GT(pressed_at_green, 20);
  r.host.on_poll = nullptr;
  ShowMessage(s, "Pause");  // closed at once by the letter
  EXPECT_THROW(ShowMessage(s, "Pause"), ScriptEnded);  // now it waits
}

}  // namespace
}  // namespace orv::test
