// Placeholder: the intro is being written.
#include "program/program.h"

namespace orv {

void Intro(SharedState&) {}

}  // namespace orv
