// Placeholder: the manual viewer is being written.
#include "frontend/frontend.h"

namespace orv {

void Manual(SharedState&) {}

}  // namespace orv
