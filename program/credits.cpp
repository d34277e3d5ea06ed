// The closing credits: credit lines fading in from black, the closing text
// screen, the time played, and the end of the program.

#include <cmath>
#include <cstdint>

#include "program/program.h"

namespace orv {

namespace {

// One record of credits.dat or fwrem.dat.
struct CreditLine {
  int16_t Column = 0;
  int16_t Row = 0;
  int16_t Colour = 0;
  std::string Text;
};

CreditLine ReadCreditLine(Machine& m) {
  CreditLine line;
  m.ReadItem(1, line.Column);
  m.ReadItem(1, line.Row);
  m.ReadItem(1, line.Colour);
  m.ReadItem(1, line.Text);
  return line;
}

// Raises the line's own palette entry from black to full cyan. Returns
// false when a key was pressed meanwhile (the key is consumed).
bool FadeIn(SharedState& s, int colour) {
  for (int k = 0; k <= 63; ++k) {
    SetPaletteColour(s, colour, 0, k, k);
    if (!s.machine.ReadKey().empty()) return false;
  }
  return true;
}

}  // namespace

void Credits(SharedState& s) {
  Machine& m = s.machine;
  ScreenEffect(s, "Circle2", 0);
  RollCredits(s);
  ShowPlayTime(s);
  m.SetTextColour(7, 0);
  m.MoveCursor(23);
  m.EndProgram();
}

void RollCredits(SharedState& s) {
  Machine& m = s.machine;
  m.ClearScreen();
  for (int c = 16; c <= 39; ++c) SetPaletteColour(s, c, 0, 0, 0);
  m.OpenFile("credits.dat", FileMode::Read, 1);
  for (int n = 1; n <= 24; ++n) {
    CreditLine line = ReadCreditLine(m);
    if (line.Text.empty()) continue;
    // Record n is drawn in colour n + 15, still black until it fades in.
    m.SetTextColour(n + 15);
    m.MoveCursor(line.Row, line.Column);
    m.PrintText(line.Text, true);
    if (!FadeIn(s, n + 15)) {
      m.CloseFile(1);
      return;  // a key skips the other lines and the wait
    }
  }
  m.CloseFile(1);
  m.WaitKey();
}

void ShowPlayTime(SharedState& s) {
  Machine& m = s.machine;
  m.SetScreenMode(0);
  m.SetTextSize(80, 25);
  m.ClearScreen();
  m.OpenFile("fwrem.dat", FileMode::Read, 1);
  do {
    CreditLine line = ReadCreditLine(m);
    m.SetTextColour(line.Colour);
    m.MoveCursor(line.Row, line.Column);
    m.PrintText(line.Text, true);
  } while (!m.AtEndOfFile(1));
  m.CloseFile(1);

  m.SetTextColour(12);
  m.MoveCursor(5, 10);
  m.PrintText(" You have played Orvantis for", false);
  // The machine's clock runs on past midnight instead of starting again at
  // 0, so the difference is right also for a run that passes midnight.
  float elapsed = m.Timer() - s.StartTime;
  int32_t whole_seconds = static_cast<int32_t>(std::nearbyint(elapsed));  // halves to even
  int32_t minutes = whole_seconds / 60;  // never negative: the clock does not wrap
  int32_t seconds = whole_seconds % 60;
  m.PrintNumber(minutes, false);
  m.PrintText("minute(s) and", false);
  m.PrintNumber(seconds, false);
  m.PrintText("second(s) ", true);
}

}  // namespace orv
