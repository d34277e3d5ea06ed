// The status panel under the playfield: reserve ships, energy bar, bomb
// bar, score, level and kills. The panel lies outside the playfield, so the
// viewport is lifted while it is drawn and set again at the end.

#include "game/game.h"
#include "program/program.h"

namespace orv {

namespace {

void ShowReserveShips(SharedState& s) {
  Machine& m = s.machine;
  m.FillBox(126, 175, 192, 194, 0);
  for (int i = 1; i <= s.Lives - 1; ++i)
    m.PutImage(s.PlayerImage, s.PlayerImage.First(), 22 * i + 106, 177, PutAction::Xor);
}

// Sixteen bars, all grey first; each 15 points of damage take five away.
void ShowEnergy(SharedState& s) {
  Machine& m = s.machine;
  for (int x = 21; x <= 66; x += 3) m.FillBox(x, 182, x, 192, 8);
  for (int x = 21; x <= 66 - s.Damage; x += 3) {
    int colour = x >= 52 ? 2 : x >= 37 ? 14 : 4;
    m.FillBox(x, 182, x, 192, colour);
  }
}

void ShowBombs(SharedState& s) {
  Machine& m = s.machine;
  for (int x = 252; x <= 297; x += 3) m.FillBox(x, 182, x, 192, 8);
  if (s.Bombs > 0)
    for (int x = 252; x <= 252 + 15 * s.Bombs; x += 3) m.FillBox(x, 182, x, 192, 3);
}

// Zeros first, then the number's digits over their right end. The column
// comes from the length of the number's text with its sign position.
void PrintPadded(Machine& m, int column, const std::string& zeros, int value) {
  m.MoveCursor(24, column);
  m.PrintText(zeros, true);
  int length = static_cast<int>(FormatNumber(value).size());
  m.MoveCursor(24, column + static_cast<int>(zeros.size()) + 1 - length);
  m.PrintNumber(value, true, true);
}

void ShowNumbers(SharedState& s) {
  Machine& m = s.machine;
  m.SetTextColour(3);
  PrintPadded(m, 27, "00000", s.Score);
  m.MoveCursor(24, 14);
  m.PrintNumber(s.Level, true, true);
  PrintPadded(m, 10, "000", s.Kills);
}

}  // namespace

void ShowStatus(SharedState& s, const std::string& kind) {
  Machine& m = s.machine;
  m.ResetViewport();
  if (kind == "Lives") {
    ShowReserveShips(s);
  } else if (kind == "Energie") {
    ShowEnergy(s);
  } else if (kind == "Bombs") {
    ShowBombs(s);
  } else if (kind == "Misc") {
    ShowNumbers(s);
  } else if (kind == "All") {
    ShowReserveShips(s);
    ShowEnergy(s);
    ShowBombs(s);
    ShowNumbers(s);
  } else {
    ErrorHandler(s, "Case else");
  }
  m.SetViewport(6, 4, 312, 170, std::nullopt, 8);
}

}  // namespace orv
