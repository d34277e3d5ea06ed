// Runs played by script on the headless host and recorded (recorded_runs.h).

#include "tests/server/tools/recorded_runs.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "bench/aiming_player.h"
#include "platform/headless/headless_host.h"
#include "platform/journal/recorder.h"
#include "program/program.h"
#include "tests/support/high_scores.h"
#include "tests/support/scripted_game.h"
#include "tests/support/temp_dir.h"

namespace orv {

namespace {

constexpr Nanos kRunLimit = Nanos{3600} * kSecond;

void ScriptANamedGame(HeadlessHost& host, const ScriptedRun& run) {
  host.PressAt(4 * kSecond, keys::Space);  // skips the intro
  host.Press(keys::Enter);                 // play
  host.Press(keys::Space);                 // closes "You have 3 lives"
  host.PressAfter(run.esc_after_ms * kMillisecond, keys::Esc);
  host.Type(run.name);
  host.Press(keys::Enter);
  host.Press(keys::Up);  // quit
  host.Press(keys::Enter);
  host.Press(keys::Space);  // after the credits
}

}  // namespace

std::string RecordScriptedRun(const ScriptedRun& run,
                              const std::function<void(const std::filesystem::path&)>& change,
                              int* score) {
  TempDir dir;  // the current folder while it lives
  dir.CopyShippedFiles();
  dir.Write("highscre.dat", run.aimed ? BlankNamesHighScores(32767) : BlankHighScores());
  if (change) change(dir.path());
  {
    AimingPlayerHost host(false, static_cast<Nanos>(run.aimed_seconds) * kSecond, run.time_of_day);
    if (!run.aimed) ScriptANamedGame(host, run);
    Recorder recorder((dir.path() / "run.rec").string());
    Machine machine(host, &recorder);
    SharedState state(machine);
    if (run.aimed) host.state = &state;
    // A run that goes on past this (a player stuck in a menu that polls the
    // keys instead of waiting for one) is given up.
    const RunEnd end = host.Run(machine, [&] { RunProgram(state); }, kRunLimit);
    if (end != RunEnd::ProgramEnd || !recorder.error().empty())
      throw std::runtime_error(std::string("the scripted run ended by ") + RunEndName(end) + " " +
                               recorder.error());
    if (score) *score = state.Score;
  }
  return dir.Read("run.rec");
}

void ChangeAByte(const std::filesystem::path& file) {
  std::fstream data(file, std::ios::in | std::ios::out | std::ios::binary);
  data.seekg(0, std::ios::end);
  const std::streamoff middle = data.tellg() / 2;
  data.seekg(middle);
  const char c = static_cast<char>(data.get());
  data.seekp(middle);
  data.put(static_cast<char>(c ^ 1));
}

}  // namespace orv
