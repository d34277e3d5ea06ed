// The error screen: a title bar, one line of explanation, a beep, the end.

#include "program/program.h"

namespace orv {

void ErrorTrap(SharedState& s) { ErrorHandler(s, ""); }

void ErrorHandler(SharedState& s, const std::string& kind) {
  Machine& m = s.machine;
  // No key handler may run on the way out, however the handler was reached.
  m.EnterErrorTrap();
  m.SetScreenMode(0);
  m.SetTextSize(80, 25);
  m.SetTextColour(15, 9);
  m.Beep();
  m.MoveCursor(1, 1);
  m.PrintText(std::string(80, ' '), true);
  m.MoveCursor(1, 29);
  m.PrintText("Tamvelin Errorhandler 1.0", true);
  m.SetTextColour(12, 0);
  if (kind == "Case else") {
    m.PrintText(" KORB Error: Too extreme value!", true);
  } else {
    m.PrintText(" Regular error: Error number", false);
    m.PrintNumber(s.ErrorNumber, true);
  }
  m.SetTextColour(7);
  m.EndProgram();
}

}  // namespace orv
