// Placeholder: the game is being written.
#include "game/game.h"

namespace orv {

void PlayGame(SharedState&) {}

}  // namespace orv
