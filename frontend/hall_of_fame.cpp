// Placeholder: the hall of fame is being written.
#include "frontend/frontend.h"

namespace orv {

void HallOfFame(SharedState&, const std::string&) {}
void ShowTable(SharedState&) {}
void SaveHighScores(SharedState&) {}

}  // namespace orv
