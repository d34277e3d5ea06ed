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

// The headless host with a player at the keys: in a game it aims and
// fires; at every wait for a key it goes on, and once every life is lost
// it quits from the menu and leaves the credits.
class AimingHost : public HeadlessHost {
 public:
  explicit AimingHost(double time_of_day) : HeadlessHost(time_of_day) {}
  SharedState* state = nullptr;

  void Poll(std::vector<HostEvent>& events) override {
    HeadlessHost::Poll(events);
    if (!state) return;
    // A player that does not lose ends its game with Esc once its time is up.
    if (state->GameRunning != 0 && state->GameOver == 0 && Now() >= end_at && !ended_) {
      ended_ = true;
      for (bool down : {true, false})
        for (const HostEvent& e : KeyEvents(keys::Esc, down)) events.push_back(e);
      return;
    }
    player_.Poll(*state, Now(), events);
  }
  Nanos end_at = 0;
  bool Wait(Nanos until, WaitReason reason) override {
    if (reason == WaitReason::Key && ScriptDone() && state) NextKey(*state);
    return HeadlessHost::Wait(until, reason);
  }

 private:
  void NextKey(const SharedState& s) {
    if (s.GameOver == 0) {
      Press(keys::Enter);
    } else if ((s.Lives == 0 || ended_) && !lost_seen_) {
      lost_seen_ = true;  // the message at the end of the game
      Press(keys::Enter);
    } else if (!quit_) {
      quit_ = true;
      Press(keys::Up);
      Press(keys::Enter);
    } else {
      Press(keys::Space);
    }
  }
  AimingPlayer player_;
  bool lost_seen_ = false, quit_ = false, ended_ = false;
};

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
    AimingHost host(run.time_of_day);
    if (!run.aimed) ScriptANamedGame(host, run);
    Recorder recorder((dir.path() / "run.rec").string());
    Machine machine(host, &recorder);
    SharedState state(machine);
    if (run.aimed) {
      host.state = &state;
      host.end_at = static_cast<Nanos>(run.aimed_seconds) * kSecond;
    }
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
