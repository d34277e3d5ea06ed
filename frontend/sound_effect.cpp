// Placeholder: the sound effects are being written.
#include "frontend/frontend.h"

namespace orv {

void SoundEffect(SharedState&, const std::string&) {}

}  // namespace orv
