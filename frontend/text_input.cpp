// Placeholder: text entry is being written.
#include "frontend/frontend.h"

namespace orv {

void TextInput(SharedState&, int, int, int, const std::string&, int, const std::string&) {}

}  // namespace orv
