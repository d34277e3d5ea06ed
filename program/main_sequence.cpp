// The main sequence: the four stages, each to its end. From the moment
// LoadResources installs the error trap, every run-time error ends on the
// error screen.

#include "frontend/frontend.h"
#include "program/program.h"

namespace orv {

void RunProgram(SharedState& s) {
  try {
    LoadResources(s);
    Intro(s);
    MainMenu(s);
    Credits(s);
  } catch (const RuntimeError& e) {
    if (!s.ErrorTrapInstalled) throw;
    s.ErrorNumber = e.number();
    ErrorTrap(s);
  }
}

void RunProgram(Machine& machine) {
  SharedState state(machine);
  RunProgram(state);
}

}  // namespace orv
