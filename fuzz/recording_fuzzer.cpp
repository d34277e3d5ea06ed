// Any bytes as a recording, read as `--replay FILE` reads it; what reads is
// replayed as `--replay FILE --headless` does, in a copy of the game's
// files, since a recording keeps only the small files whole.
//
// Clean ends: the reader refuses the bytes (BrokenRecording); the replay
// says the run does not go as recorded (ReplayError, also for a recording
// cut short), or ends as recorded, or the recording closes the window
// (HostQuit). Any other exception, a crash, a sanitizer report or a replay
// that does not end is a finding.

#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/machine/replay.h"
#include "program/program.h"

namespace orv::fuzz {

namespace {

void ReplayHeadless(Recording recording) {
  WorkingDirectory in_game_copy(GameCopy());
  HeadlessHost host;
  try {
    Replay replay(std::move(recording), host);
    replay.Run([](Machine& machine) {
      SharedState state(machine);
      RunProgram(state);
    });
  } catch (const ReplayError&) {
  } catch (const HostQuit&) {
  }
}

}  // namespace

}  // namespace orv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv::fuzz;
  orv::Recording recording;
  try {
    recording = orv::ReadRecording(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const orv::BrokenRecording&) {
    return 0;
  }
  ReplayHeadless(std::move(recording));
  return 0;
}
