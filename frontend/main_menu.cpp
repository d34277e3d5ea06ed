// Placeholder: the menu is being written. Waits for a key, then quits.
#include "frontend/frontend.h"

namespace orv {

void MainMenu(SharedState& s) {
  while (s.machine.ReadKey().empty()) {
  }
}
void DrawMenuRings(SharedState&) {}
void DrawMenu(SharedState&) {}

}  // namespace orv
