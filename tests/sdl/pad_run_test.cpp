// A whole run played with a game controller alone on the player's host (a
// virtual pad, the dummy window, real time), recorded; its replay on the
// headless host writes the same files and ends on the same screen.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/core/errors.h"
#include "platform/display/render.h"
#include "platform/headless/headless_host.h"
#include "platform/journal/recorder.h"
#include "platform/machine/machine.h"
#include "platform/machine/replay.h"
#include "program/program.h"
#include "tests/sdl/sdl_rig.h"
#include "tests/support/high_scores.h"
#include "tests/support/shipped_files.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// The player's host with a script of pad moves: each one at the next wait
// for a key, or a while after the move before it. A run that has not
// ended by `limit` is cut off as if the window were closed.
class PadScriptHost final : public Host {
 public:
  struct Move {
    std::optional<Nanos> after;  // none: at the next wait for a key
    std::function<void()> act;
  };

  PadScriptHost(Host& inner, std::vector<Move> moves, Nanos limit)
      : inner_(inner), moves_(std::move(moves)), limit_(limit) {}

  size_t moves_made() const { return next_; }

  Nanos Now() override { return inner_.Now(); }
  double TimeOfDayAtStart() override { return inner_.TimeOfDayAtStart(); }
  void Poll(std::vector<HostEvent>& events) override {
    Step(false);
    inner_.Poll(events);
  }
  bool Wait(Nanos until, WaitReason reason) override {
    for (;;) {
      Step(reason == WaitReason::Key);
      const Nanos due = Due();
      if (due >= until) return inner_.Wait(until, reason);
      if (inner_.Wait(due, reason)) return true;
    }
  }
  void Present(const Display& display) override { inner_.Present(display); }
  void AttachSound(SoundQueue& queue) override { inner_.AttachSound(queue); }
  // The final screen is not kept waiting for a key.
  void ProgramEnded(const Display&) override {}

 private:
  void Step(bool waits_for_key) {
    if (Now() >= limit_) throw HostQuit{};
    if (next_ >= moves_.size()) return;
    const Move& move = moves_[next_];
    if (move.after ? Now() < last_ + *move.after : !waits_for_key) return;
    move.act();
    last_ = Now();
    ++next_;
  }
  Nanos Due() const {
    if (next_ < moves_.size() && moves_[next_].after) return std::min(limit_, last_ + *moves_[next_].after);
    return limit_;
  }

  Host& inner_;
  std::vector<Move> moves_;
  Nanos limit_;
  size_t next_ = 0;
  Nanos last_ = 0;
};

struct ProgramRun {
  std::unique_ptr<SharedState> state;
  void operator()(Machine& machine) {
    state = std::make_unique<SharedState>(machine);
    RunProgram(*state);
  }
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

using PadRunTest = SdlHostTest;

TEST_F(PadRunTest, ARunPlayedWithAPadRecordsAndReplaysToTheSameFiles) {
  // X types the letter T, so that the pad alone can name the player.
  WriteSettings("[pad]\nX = T\n");
  const fs::path played = home_.path() / "played", replayed = home_.path() / "replayed";
  for (const fs::path& dir : {played, replayed}) {
    fs::create_directory(dir);
    CopyShippedFiles(dir);
  }
  std::ofstream(played / "highscre.dat", std::ios::binary) << BlankHighScores();
  const fs::path recording = home_.path() / "pad.rec";

  options_.mute = true;
  Host& window = Open();
  TestPad pad;
  using B = SDL_GameControllerButton;
  auto press = [&](B b) { return [&pad, b] { pad.Button(b, true); }; };
  auto release = [&](B b) { return [&pad, b] { pad.Button(b, false); }; };
  auto stick = [&](int x) { return [&pad, x] { pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, x); }; };
  const std::optional<Nanos> at_key_wait;
  const Nanos ms = kMillisecond;
  const std::vector<PadScriptHost::Move> moves = {
      {4 * kSecond, press(SDL_CONTROLLER_BUTTON_START)},  // skips the intro
      {100 * ms, release(SDL_CONTROLLER_BUTTON_START)},
      {at_key_wait, press(SDL_CONTROLLER_BUTTON_START)},  // play
      {100 * ms, release(SDL_CONTROLLER_BUTTON_START)},
      {at_key_wait, press(SDL_CONTROLLER_BUTTON_START)},  // closes "You have 3 lives"
      {100 * ms, release(SDL_CONTROLLER_BUTTON_START)},
      // The game's keys are off until the message has faded out.
      {1000 * ms, press(SDL_CONTROLLER_BUTTON_B)},  // the bomb
      {100 * ms, release(SDL_CONTROLLER_BUTTON_B)},
      {300 * ms, stick(-30000)},  // held left: it repeats
      {400 * ms, stick(0)},
      {200 * ms, press(SDL_CONTROLLER_BUTTON_A)},  // fire
      {100 * ms, release(SDL_CONTROLLER_BUTTON_A)},
      {200 * ms, press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)},
      {300 * ms, release(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)},
      {300 * ms, press(SDL_CONTROLLER_BUTTON_BACK)},  // ends the game
      {100 * ms, release(SDL_CONTROLLER_BUTTON_BACK)},
      // Once more, for a slow machine: the name field ignores Esc.
      {500 * ms, press(SDL_CONTROLLER_BUTTON_BACK)},
      {100 * ms, release(SDL_CONTROLLER_BUTTON_BACK)},
      {at_key_wait, press(SDL_CONTROLLER_BUTTON_X)},  // the name: "t"
      {100 * ms, release(SDL_CONTROLLER_BUTTON_X)},
      {at_key_wait, press(SDL_CONTROLLER_BUTTON_START)},
      {100 * ms, release(SDL_CONTROLLER_BUTTON_START)},
      {at_key_wait, press(SDL_CONTROLLER_BUTTON_DPAD_UP)},  // the menu's last entry
      {100 * ms, release(SDL_CONTROLLER_BUTTON_DPAD_UP)},
      {at_key_wait, press(SDL_CONTROLLER_BUTTON_START)},  // quit
      {100 * ms, release(SDL_CONTROLLER_BUTTON_START)},
      {300 * ms, press(SDL_CONTROLLER_BUTTON_Y)},  // skips the credits
      {100 * ms, release(SDL_CONTROLLER_BUTTON_Y)},
  };
  PadScriptHost host(window, moves, window.Now() + 40 * kSecond);

  // The recorded run.
  ProgramRun run;
  Nanos clock = 0;
  std::string screen_text;
  bool ended = false;
  InDirectory(played, [&] {
    Recorder recorder(recording.string());
    Machine machine(host, &recorder);
    try {
      run(machine);
    } catch (const ProgramEnd&) {
      ended = true;
    } catch (const HostQuit&) {
    }
    EXPECT_EQ(recorder.error(), "");
    clock = machine.clock();
    screen_text = TextScreenAsUtf8(machine.display());
  });
  ASSERT_TRUE(ended) << "the run did not end within two minutes; moves made: " << host.moves_made();
  EXPECT_GE(host.moves_made(), moves.size() - 1);
  // The pad played: a bomb dropped, the ship moved, a name typed with X.
  const std::string table = ReadFile(played / "highscre.dat");
  EXPECT_NE(table, BlankHighScores());
  std::istringstream numbers(table);
  int first = 0, second = 0;
  numbers >> first >> second;
  EXPECT_EQ(first, 't' * 't') << "the first name should be \"t\": " << table;
  EXPECT_EQ(second, ' ' * ' ');
  EXPECT_EQ(run.state->Bombs, 2);
  EXPECT_NE(run.state->ShipX[0], 150);  // where it started

  // The replay, headless: the same files, screen, score and clock.
  InDirectory(replayed, [&] {
    HeadlessHost headless;
    Replay replay(LoadRecording(recording.string()), headless);
    ProgramRun again;
    EXPECT_EQ(replay.Run(std::ref(again)), JournalEnd::Program);
    const auto& written = replay.replayer().written();
    EXPECT_TRUE(written.at("gameback.gra") == ReadFile(played / "gameback.gra"));
    EXPECT_EQ(written.at("highscre.dat"), table);
    EXPECT_EQ(TextScreenAsUtf8(replay.machine().display()), screen_text);
    EXPECT_EQ(again.state->Score, run.state->Score);
    EXPECT_EQ(again.state->Bombs, run.state->Bombs);
    EXPECT_EQ(again.state->ShipX[0], run.state->ShipX[0]);
    EXPECT_EQ(replay.machine().clock(), clock);
  });
}

}  // namespace
}  // namespace orv
