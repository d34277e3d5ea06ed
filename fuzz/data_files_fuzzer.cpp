// The whole program on the shipped data files, one of which is replaced by
// the input: its first byte says which, the rest is the file. A script of
// keys skips the intro, plays a game that Esc ends, shows the hall of
// fame, reads the manual and quits through the credits.
//
// Clean ends: the run ends (after the credits or on the error screen),
// the script runs out, or the virtual clock reaches its limit, as when the
// file changed the road through the program. The error screen may show
// only what a broken file can cause: 5, 6, 9, 54 or 62. An exception that
// escapes the program, a crash or a sanitizer report is a finding.

#include <functional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "program/program.h"

namespace orv::fuzz {

namespace {

// Far beyond a whole run on the shipped files (about a minute), and short
// enough that a file that leads into a game that nothing ends costs little.
constexpr Nanos kTimeLimit = 150 * kSecond;

// The files that can be replaced; highscre.dat is also written by the run.
const std::vector<std::string> kReplaceable = {"highscre.dat", "setup.dat",   "manual.dat",
                                               "credits.dat",  "fwrem.dat",   "ships.ary"};

// Presses Esc at the first pass of the first game's loop that waits for
// the clock, then scripts the rest of the run (the script's keys for the
// next wait would hold a key for the game back).
class EscapingHost : public HeadlessHost {
 public:
  const SharedState* state = nullptr;
  std::function<void()> after_escape;
  bool Wait(Nanos until, WaitReason reason) override {
    if (!escaped_ && reason == WaitReason::Tick && state && state->GameRunning == 1) {
      escaped_ = true;
      PressAt(Now(), keys::Esc);
      after_escape();
    }
    return HeadlessHost::Wait(until, reason);
  }

 private:
  bool escaped_ = false;
};

// The shipped hall of fame takes no score of 0: no name is asked for.
void ScriptTheRun(EscapingHost& host) {
  host.PressAt(4 * kSecond, keys::Space);  // skips the intro
  host.Press(keys::Enter);                 // play
  host.Press(keys::Space);                 // closes "You have 3 lives"
  host.after_escape = [&host] {
    host.Press(keys::Down);  // hall of fame
    host.Press(keys::Enter);
    host.Press(keys::Space);
    host.Press(keys::Down);  // manual, three pages
    host.Press(keys::Enter);
    for (int page = 0; page < 3; ++page) host.Press(keys::Space);
    host.Press(keys::Down);  // quit
    host.Press(keys::Enter);
    host.Press(keys::Space);  // after the credits
  };
}

// Runs the program in the copy of the game's directory.
void RunInGameCopy() {
  WorkingDirectory in_game_copy(GameCopy());
  EscapingHost host;
  Machine machine(host);
  SharedState state(machine);
  host.state = &state;
  ScriptTheRun(host);
  const RunEnd end = host.Run(machine, [&] { RunProgram(state); }, kTimeLimit);
  if (end == RunEnd::ProgramEnd && state.ErrorNumber != 0) {
    const int n = state.ErrorNumber;
    if (n != kIllegalFunctionCall && n != kOverflow && n != kSubscriptOutOfRange &&
        n != kBadFileMode && n != kInputPastEnd)
      Finding("a broken data file ended on the error screen with " + std::to_string(n));
  }
}

}  // namespace

}  // namespace orv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv::fuzz;
  if (size == 0) return 0;
  const std::string& name = kReplaceable[data[0] % kReplaceable.size()];
  GameCopy();
  WriteInput("game/" + name, data + 1, size - 1);
  RunInGameCopy();
  RestoreGameFile(name);
  if (name != "highscre.dat") RestoreGameFile("highscre.dat");
  return 0;
}
