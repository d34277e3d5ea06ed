// Placeholder: the SDL2 host is being written.
#include "platform/sdl/sdl_host.h"

namespace orv {

std::unique_ptr<Host> CreateSdlHost(const SdlOptions&, std::string& error) {
  error = "the window is not written yet";
  return nullptr;
}

}  // namespace orv
