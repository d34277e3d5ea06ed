// Records a run played by script on the headless host, for the server's
// browser test and its figures (the game's own --record needs a window).
//
//   record_run OUT [--aimed] [--name NAME] [--esc-after MS] [--time-of-day SECONDS]
//              [--change DATAFILE]

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/server/tools/recorded_runs.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: record_run OUT [--aimed] [--name NAME] [--esc-after MS] "
                 "[--time-of-day SECONDS] [--change DATAFILE]\n";
    return 2;
  }
  orv::ScriptedRun run;
  std::string change;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (option == "--aimed") { run.aimed = true; continue; }
    if (!value) { std::cerr << "record_run: " << option << " needs a value\n"; return 2; }
    ++i;
    if (option == "--name") run.name = value;
    else if (option == "--esc-after") run.esc_after_ms = std::atoi(value);
    else if (option == "--time-of-day") run.time_of_day = std::atof(value);
    else if (option == "--change") change = value;
    else { std::cerr << "record_run: unknown option " << option << "\n"; return 2; }
  }
  try {
    const std::string bytes = orv::RecordScriptedRun(run, [&](const std::filesystem::path& dir) {
      if (!change.empty()) orv::ChangeAByte(dir / change);
    });
    std::ofstream(argv[1], std::ios::binary) << bytes;
  } catch (const std::exception& e) {
    std::cerr << "record_run: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
