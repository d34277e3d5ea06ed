// The manual viewer: manual.dat, 24 lines to a page, each page scrolled in
// from the bottom of the screen; the ships beside the text of page 2; a key
// turns each page, and the screen is wiped after the last.

#include <cstdint>

#include "frontend/frontend.h"
#include "program/program.h"

namespace orv {

namespace {

constexpr int kLinesPerPage = 24;

// One record: two numbers the viewer does not use, the colour, the text.
// Printed where the cursor stands; the line end scrolls the window up.
void ShowLine(Machine& m) {
  int16_t unused = 0, colour = 0;
  std::string text;
  m.ReadItem(1, unused);
  m.ReadItem(1, unused);
  m.ReadItem(1, colour);
  m.ReadItem(1, text);
  m.SetTextColour(colour);
  m.PrintText(text, true);
}

void DrawShips(SharedState& s) {
  Machine& m = s.machine;
  m.PutImage(s.PlayerImage, 0, 18, 32, PutAction::Xor);
  m.PutImage(s.Enemy1Image, 154, 16, 89, PutAction::Xor);
  m.PutImage(s.Enemy2Image, 389, 16, 137, PutAction::Xor);
}

}  // namespace

void Manual(SharedState& s) {
  Machine& m = s.machine;
  m.OpenFile("manual.dat", FileMode::Read, 1);
  int page = 0;
  m.MoveCursor(24, 1);
  // The end of the file is looked for only after a whole page: a file that
  // ends inside one runs out of items (error 62).
  do {
    ++page;
    for (int line = 0; line < kLinesPerPage; ++line) ShowLine(m);
    if (page == 2) DrawShips(s);
    m.WaitKey();
  } while (!m.AtEndOfFile(1));
  m.CloseFile(1);
  ScreenEffect(s, "Line", 0);
}

}  // namespace orv
