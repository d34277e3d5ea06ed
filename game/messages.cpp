// The game's messages: a box in the middle of the playfield whose text
// fades in and out through palette entry 16 around a wait for a key. The
// game's keys are off meanwhile, so the keys pressed reach the keyboard
// buffer and close the message; afterwards the box shows the background.

#include <vector>

#include "game/game.h"
#include "program/program.h"

namespace orv {

namespace {

struct MessageLine {
  int row, column;
  const char* text;
};

std::vector<MessageLine> MessageLines(SharedState& s, const std::string& kind) {
  if (kind == "Pause") return {{12, 10, "Pause - Press any key"}};
  if (kind == "Lives") {
    switch (s.Lives) {
      case 3: return {{12, 12, "You have 3 lives"}};
      case 2: return {{12, 9, "You have still 2 lives"}};
      case 1: return {{12, 9, "This is your last life!"}};
    }
  } else if (kind == "Won") {
    return {{11, 8, "Congratulations, you won!"},
            {12, 8, "You are now an Orvantis"},
            {13, 13, "Press any key..."}};
  } else if (kind == "Lost") {
    return {{11, 8, "Oh no, you lost the game!"},
            {12, 9, "I hope you'll do better"},
            {13, 9, "next time. Press a key.."}};
  }
  ErrorHandler(s, "Case else");
}

void FadeText(SharedState& s, int from, int to) {
  int step = from < to ? 1 : -1;
  for (int v = from; v != to + step; v += step) SetPaletteColour(s, 16, 10, v, v);
}

}  // namespace

void ShowMessage(SharedState& s, const std::string& kind) {
  Machine& m = s.machine;
  std::vector<MessageLine> lines = MessageLines(s, kind);
  DisableGameKeys(s);
  m.FillBox(50, 77, 260, 106, 0);
  m.DrawBox(50, 77, 260, 106, 16);
  m.SetTextColour(16);
  for (const MessageLine& line : lines) {
    m.MoveCursor(line.row, line.column);
    m.PrintText(line.text, true);
  }
  FadeText(s, 20, 60);
  m.WaitKey();
  FadeText(s, 60, 20);
  m.PutImage(s.ScratchImage, s.ScratchImage.First(), 50, 77, PutAction::Copy);
  EnableGameKeys(s);
}

}  // namespace orv
