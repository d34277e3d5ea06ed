// Placeholder: the credits are being written.
#include "program/program.h"

namespace orv {

void Credits(SharedState& s) { s.machine.EndProgram(); }
void RollCredits(SharedState&) {}
void ShowPlayTime(SharedState&) {}

}  // namespace orv
