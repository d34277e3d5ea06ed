// Placeholder: the loading stage is being written.
#include "program/program.h"

namespace orv {

void LoadResources(SharedState& s) {
  s.machine.SetKeyboardFlags(0x3F);
  s.machine.SetKeyboardFlags(0x40);
  s.ErrorTrapInstalled = true;
  s.StartTime = s.machine.Timer();
  s.machine.SetScreenMode(13);
}

void ShowProgress(SharedState&, float, float) {}

}  // namespace orv
