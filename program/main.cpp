// Orvantis: start the host, the machine and the program's shared state,
// and run the main sequence. The exit status is 0 whenever the program ran.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/machine.h"
#include "platform/sdl/sdl_host.h"
#include "program/program.h"

namespace {

void PrintHelp() {
  std::cout << "Usage: orvantis [options]\n"
               "  --fullscreen   start in fullscreen (F11 toggles it)\n"
               "  --scale N      window of N x 320 by N x 240 pixels\n"
               "  --mute         no sound\n"
               "  --volume P     sound level in percent (default 50)\n"
               "  --help         this text\n";
}

bool ParseOptions(int argc, char** argv, orv::SdlOptions& options) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto number = [&](int& out, int lo, int hi) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      long v = std::strtol(argv[++i], &end, 10);
      if (*end || v < lo || v > hi) return false;
      out = static_cast<int>(v);
      return true;
    };
    if (a == "--fullscreen") options.fullscreen = true;
    else if (a == "--mute") options.mute = true;
    else if (a == "--scale") { if (!number(options.scale, 1, 16)) return false; }
    else if (a == "--volume") { if (!number(options.volume, 0, 100)) return false; }
    else return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0) {
      PrintHelp();
      return 0;
    }
  orv::SdlOptions options;
  if (!ParseOptions(argc, argv, options)) {
    PrintHelp();
    return 2;
  }
  std::string error;
  std::unique_ptr<orv::Host> host = orv::CreateSdlHost(options, error);
  if (!host) {
    std::cerr << "orvantis: cannot open a window: " << error << "\n";
    return 1;
  }
  orv::Machine machine(*host);
  orv::SharedState state(machine);
  try {
    orv::RunProgram(state);
  } catch (const orv::ProgramEnd&) {
    host->ProgramEnded(machine.display());
  } catch (const orv::HostQuit&) {
  } catch (const orv::RuntimeError& e) {
    // Before the error trap exists (it never fails there in practice).
    std::cerr << "orvantis: " << e.what() << "\n";
  }
  return 0;
}
