// Orvantis: start the host, the machine and the program's shared state,
// and run the main sequence. The exit status is 0 whenever the program ran.

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "platform/machine.h"
#include "platform/sdl/sdl_host.h"
#include "program/program.h"

namespace {

void PrintHelp(std::ostream& out) {
  out << "Usage: orvantis [options]\n"
         "  --fullscreen   start in fullscreen (F11 toggles it)\n"
         "  --scale N      window of N x 320 by N x 240 pixels (default 4, or what fits)\n"
         "  --mute         no sound\n"
         "  --volume P     sound level in percent (default 50)\n"
         "  --help         this text\n"
         "F12 saves the screen as orvantis-NNN.png in the current directory.\n";
}

// The host's options; they change nothing in the game. False, with the
// reason in `error`, for anything else.
bool ParseOptions(int argc, char** argv, orv::SdlOptions& options, bool& help, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    auto number = [&](int& out, int lo, int hi) {
      if (i + 1 >= argc) {
        error = option + " needs a number";
        return false;
      }
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end || value < lo || value > hi) {
        error = option + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
      }
      out = static_cast<int>(value);
      return true;
    };
    if (option == "--help" || option == "-h") help = true;
    else if (option == "--fullscreen") options.fullscreen = true;
    else if (option == "--mute") options.mute = true;
    else if (option == "--scale") { if (!number(options.scale, 1, 16)) return false; }
    else if (option == "--volume") { if (!number(options.volume, 0, 100)) return false; }
    else {
      error = "unknown option " + option;
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  orv::SdlOptions options;
  bool help = false;
  std::string error;
  if (!ParseOptions(argc, argv, options, help, error)) {
    std::cerr << "orvantis: " << error << "\n";
    PrintHelp(std::cerr);
    return 2;
  }
  if (help) {
    PrintHelp(std::cout);
    return 0;
  }
  std::unique_ptr<orv::Host> host = orv::CreateSdlHost(options, error);
  if (!host) {
    std::cerr << "orvantis: cannot open a window: " << error << "\n";
    return 1;
  }
  try {
    orv::Machine machine(*host);
    orv::SharedState state(machine);
    try {
      orv::RunProgram(state);
    } catch (const orv::ProgramEnd&) {
      host->ProgramEnded(machine.display());
    } catch (const orv::HostQuit&) {
      // The window was closed: the program ends at once.
    }
  } catch (const std::exception& e) {
    // Only before the error trap exists (the shared arrays cannot be
    // allocated, say): the error screen cannot show it.
    std::cerr << "orvantis: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
