// Recorded runs and their replays: a whole run on the headless host is
// recorded and replayed headless, and must come out the same, bit for bit:
// the files written, the final screen, the score. Also a run on a host
// that falls behind now and then, as a player's desktop does; a replay
// with other data files or a recording that no longer fits the run; and
// the command line.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/display/render.h"
#include "platform/headless/headless_host.h"
#include "platform/journal/recorder.h"
#include "platform/machine/replay.h"
#include "platform/sound/sound.h"
#include "program/program.h"
#include "tests/support/high_scores.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// The whole program, with the state kept past its end.
struct ProgramRun {
  std::unique_ptr<SharedState> state;
  void operator()(Machine& machine) {
    state = std::make_unique<SharedState>(machine);
    RunProgram(*state);
  }
};

// The loading, the intro skipped, a game with moves, shots and a bomb,
// ended with Esc; a name in the hall of fame, quit, the credits.
void ScriptAWholeRun(HeadlessHost& host) {
  host.PressAt(4 * kSecond, keys::Space);                               // skips the intro
  host.Press(keys::Enter);                                              // play
  host.Press(keys::Space);                                              // closes "You have 3 lives"
  host.PressAfter(300 * kMillisecond, keys::Left, 700 * kMillisecond);  // held: it repeats
  host.PressAfter(200 * kMillisecond, keys::LeftCtrl);
  host.PressAfter(400 * kMillisecond, keys::Right, 400 * kMillisecond);
  host.PressAfter(300 * kMillisecond, keys::LeftCtrl);
  host.PressAfter(kSecond, keys::LeftAlt);  // the bomb
  host.PressAfter(1500 * kMillisecond, keys::Up, 300 * kMillisecond);
  host.PressAfter(500 * kMillisecond, keys::LeftCtrl);
  host.PressAfter(2 * kSecond, keys::Esc);
  host.Type("Tester");
  host.Press(keys::Enter);
  host.Press(keys::Up);  // quit
  host.Press(keys::Enter);
  host.Press(keys::Space);  // after the credits
}

// What a run leaves behind.
struct Outcome {
  std::string gameback, highscores;
  Display screen;
  int16_t score = 0;
  Nanos clock = 0;
  uint64_t steps = 0;
  std::string sounds;  // every entry of the sound queue, one line each
};

std::string SoundsOf(Machine& machine) {
  std::string out;
  for (const SoundEntry& e : machine.sound().History())
    out.append(std::to_string(static_cast<int>(e.kind)))
        .append(" ")
        .append(std::to_string(e.frequency))
        .append(" ")
        .append(std::to_string(e.ticks))
        .append(" ")
        .append(std::to_string(e.start))
        .append(" ")
        .append(std::to_string(e.end))
        .append("\n");
  return out;
}

void ExpectSameRun(const Outcome& a, const Outcome& b) {
  EXPECT_EQ(a.gameback.size(), 64007u);
  EXPECT_TRUE(a.gameback == b.gameback) << "gameback.gra differs";
  EXPECT_EQ(a.highscores, b.highscores);
  EXPECT_EQ(a.screen.mode(), b.screen.mode());
  EXPECT_EQ(a.screen.pixels(), b.screen.pixels());
  EXPECT_EQ(0, std::memcmp(&a.screen.text(), &b.screen.text(), sizeof a.screen.text()));
  EXPECT_EQ(0, std::memcmp(&a.screen.palette(), &b.screen.palette(), sizeof a.screen.palette()));
  EXPECT_EQ(a.score, b.score);
  EXPECT_EQ(a.clock, b.clock);
  EXPECT_EQ(a.steps, b.steps);
  EXPECT_FALSE(a.sounds.empty());
  EXPECT_TRUE(a.sounds == b.sounds) << "the sounds differ";
}

// Records a whole run on `host` in `dir` into `recording`.
Outcome RecordRun(HeadlessHost& host, const TempDir& dir, const fs::path& recording) {
  return InDirectory(dir.path(), [&] {
    Recorder recorder(recording.string());
    Machine machine(host, &recorder);
    ProgramRun program;
    EXPECT_EQ(RunEndName(host.Run(machine, [&] { program(machine); })), std::string("ProgramEnd"));
    EXPECT_TRUE(host.ScriptDone());
    EXPECT_EQ(recorder.error(), "");
    return Outcome{dir.Read("gameback.gra"), dir.Read("highscre.dat"), machine.display(),
                   program.state->Score,     machine.clock(),          machine.boundaries(),
                   SoundsOf(machine)};
  });
}

// Replays a recording headless in `dir`.
Outcome ReplayRun(const TempDir& dir, const fs::path& recording) {
  return InDirectory(dir.path(), [&] {
    HeadlessHost host;
    Replay replay(LoadRecording(recording.string()), host);
    ProgramRun program;
    EXPECT_EQ(replay.Run(std::ref(program)), JournalEnd::Program);
    const auto& written = replay.replayer().written();
    return Outcome{written.at("gameback.gra"), written.at("highscre.dat"),
                   replay.machine().display(), program.state->Score,
                   replay.machine().clock(),   replay.machine().boundaries(),
                   SoundsOf(replay.machine())};
  });
}

int CountLines(const std::string& text, const std::string& word) {
  int n = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) n += line.rfind(word + " ", 0) == 0;
  return n;
}

// The recorded run and the replay each in a directory of their own with
// the game's data files; the recorded one starts with a blank table.
class RecordReplayTest : public ::testing::Test {
 protected:
  RecordReplayTest() : recording(recorded_dir.path() / "run.rec") {
    recorded_dir.CopyShippedFiles();
    replay_dir.CopyShippedFiles();
    recorded_dir.Write("highscre.dat", BlankHighScores());
  }
  void WriteRecording(const std::string& lines) const { recorded_dir.Write("run.rec", lines); }
  std::string RecordingLines() const { return recorded_dir.Read("run.rec"); }
  TempDir recorded_dir, replay_dir;
  fs::path recording;
};

TEST_F(RecordReplayTest, AWholeRecordedRunReplaysToTheSameFilesScreenAndScore) {
  HeadlessHost host;
  ScriptAWholeRun(host);
  const Outcome recorded = RecordRun(host, recorded_dir, recording);
  // The run went through a game and the hall of fame to the closing screen.
  EXPECT_EQ(recorded.screen.mode(), 0);
  EXPECT_NE(recorded.highscores, BlankHighScores());

  // The replay's directory holds the shipped table, not the recorded one:
  // the replay reads the table kept in the recording and changes no file.
  const std::string shipped_table = replay_dir.Read("highscre.dat");
  ASSERT_NE(shipped_table, BlankHighScores());
  const Outcome replayed = ReplayRun(replay_dir, recording);
  ExpectSameRun(recorded, replayed);
  EXPECT_EQ(replay_dir.Read("highscre.dat"), shipped_table);
  EXPECT_FALSE(replay_dir.Exists("gameback.gra"));

  // The same recording replays the same a second time.
  ExpectSameRun(recorded, ReplayRun(replay_dir, recording));
}

// A player's desktop: now and then the host's clock runs ahead of the
// machine's (a busy system), and the machine's clock jumps to catch up.
class FallingBehindHost : public HeadlessHost {
 public:
  Nanos Now() override {
    if (++calls_ % 2000 == 0) behind_ += 150 * kMillisecond;
    return HeadlessHost::Now() + behind_;
  }
  bool Wait(Nanos until, WaitReason reason) override {
    return HeadlessHost::Wait(until == kForever ? kForever : until - behind_, reason);
  }

 private:
  uint64_t calls_ = 0;
  Nanos behind_ = 0;
};

TEST_F(RecordReplayTest, ARunWithLagJumpsAndWaitsEndedByKeysReplaysTheSame) {
  FallingBehindHost host;
  ScriptAWholeRun(host);
  const Outcome recorded = RecordRun(host, recorded_dir, recording);
  const std::string lines = RecordingLines();
  EXPECT_GT(CountLines(lines, "lag"), 10);
  EXPECT_GT(CountLines(lines, "idle"), 10);
  EXPECT_GT(CountLines(lines, "keys"), 10);
  ExpectSameRun(recorded, ReplayRun(replay_dir, recording));
}

// A replay watched with the pace keys: paused, at 4x, 2x and 1x by turns.
// The run is the recorded one whatever the pace: the same files, screen,
// score and sounds; only the host's clock says how long it took.
TEST_F(RecordReplayTest, AReplayWatchedPausedAndAtEverySpeedComesOutTheSame) {
  HeadlessHost host;
  ScriptAWholeRun(host);
  const Outcome recorded = RecordRun(host, recorded_dir, recording);
  const Nanos recorded_length = host.Now();

  // The keys as the window gives them (the inner host's clock), each
  // setting the pace until the next.
  struct Pace {
    const char* what;
    std::vector<std::pair<Nanos, ScriptKey>> keys;
    Nanos shortest, longest;  // how long the replay may take on the host
  };
  const Nanos n = recorded_length;
  const Pace paces[] = {
      {"as recorded", {}, n, n},
      {"at 4x from the start", {{0, keys::Char('4')}}, n / 4, n / 4 + kSecond},
      {"at 2x from the start", {{0, keys::Char('2')}}, n / 2, n / 2 + kSecond},
      {"paused for 10 s, with P and with Space",
       {{kSecond, keys::Char('p')}, {6 * kSecond, keys::Space}, {7 * kSecond, keys::Space},
        {12 * kSecond, keys::Char('p')}},
       n + 10 * kSecond - kSecond, n + 10 * kSecond + kSecond},
      {"4x, 2x, paused, 1x, 4x by turns",
       {{kSecond, keys::Char('4')},
        {2 * kSecond, keys::Char('2')},
        {3 * kSecond, keys::Space},
        {4 * kSecond, keys::Char('1')},
        {5 * kSecond, keys::Char('4')}},
       0, n},
  };
  for (const Pace& pace : paces) {
    SCOPED_TRACE(pace.what);
    InDirectory(replay_dir.path(), [&] {
      HeadlessHost watcher;
      for (const auto& [when, key] : pace.keys) watcher.PressAt(when, key);
      Replay replay(LoadRecording(recording.string()), watcher);
      ProgramRun program;
      EXPECT_EQ(replay.Run(std::ref(program)), JournalEnd::Program);
      const auto& written = replay.replayer().written();
      ExpectSameRun(recorded, Outcome{written.at("gameback.gra"), written.at("highscre.dat"),
                                      replay.machine().display(), program.state->Score,
                                      replay.machine().clock(), replay.machine().boundaries(),
                                      SoundsOf(replay.machine())});
      EXPECT_TRUE(watcher.ScriptDone());
      EXPECT_GE(watcher.Now(), pace.shortest);
      EXPECT_LE(watcher.Now(), pace.longest);
      EXPECT_EQ(watcher.final_screen()->pixels(), recorded.screen.pixels());
    });
  }
}

// A window's host is asked for its events at most once a millisecond; the
// recording names the steps at which its keys were taken, and the replay,
// whose host is asked at every step, takes them at the same steps.
class SparselyAskedHost : public HeadlessHost {
 public:
  SparselyAskedHost() { SetPollInterval(kMillisecond); }
  void Poll(std::vector<HostEvent>& events) override {
    ++polls_;
    HeadlessHost::Poll(events);
  }
  uint64_t polls() const { return polls_; }

 private:
  uint64_t polls_ = 0;
};

TEST_F(RecordReplayTest, ARunOnAHostAskedOnceAMillisecondReplaysTheSame) {
  SparselyAskedHost host;
  ScriptAWholeRun(host);
  const Outcome recorded = RecordRun(host, recorded_dir, recording);
  EXPECT_NE(recorded.highscores, BlankHighScores());
  EXPECT_LT(host.polls() * 5, recorded.steps);  // not asked at every step
  EXPECT_GT(CountLines(RecordingLines(), "keys"), 10);
  ExpectSameRun(recorded, ReplayRun(replay_dir, recording));
}

// A short run: the intro skipped, quit from the menu, the credits.
void ScriptAShortRun(HeadlessHost& host) {
  host.PressAt(4 * kSecond, keys::Space);
  host.Press(keys::Up);
  host.Press(keys::Enter);
  host.Press(keys::Space);
}

std::string ReplayFailure(const TempDir& dir, const fs::path& recording) {
  return InDirectory(dir.path(), [&]() -> std::string {
    try {
      HeadlessHost host;
      Replay replay(LoadRecording(recording.string()), host);
      ProgramRun program;
      replay.Run(std::ref(program));
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  });
}

TEST_F(RecordReplayTest, OtherDataFilesOrARecordingThatStopsMatchingSaySo) {
  HeadlessHost host;
  ScriptAShortRun(host);
  RecordRun(host, recorded_dir, recording);
  const std::string lines = RecordingLines();
  EXPECT_EQ(ReplayFailure(replay_dir, recording), "");

  // A larger data file that is not the recorded one.
  replay_dir.Write("tamvelin.gra", replay_dir.Read("presents.gra"));
  EXPECT_EQ(ReplayFailure(replay_dir, recording),
            "the recording was made with other data files: tamvelin.gra is not the same here");
  replay_dir.Remove("tamvelin.gra");
  EXPECT_EQ(ReplayFailure(replay_dir, recording),
            "the recording was made with other data files: tamvelin.gra is missing here");
  replay_dir.Write("tamvelin.gra", recorded_dir.Read("tamvelin.gra"));

  // The first keys come a little later than recorded: the run differs.
  const size_t keys = lines.find("\nkeys ");
  ASSERT_NE(keys, std::string::npos);
  std::istringstream line(lines.substr(keys + 1, lines.find('\n', keys + 1) - keys - 1));
  std::string word, intake, clock, events;
  line >> word >> intake >> clock;
  std::getline(line, events);
  std::string later = lines.substr(0, keys + 1) + "keys " + intake + " " +
                      std::to_string(std::stoll(clock) + 1) + events +
                      lines.substr(lines.find('\n', keys + 1));
  WriteRecording(later);
  EXPECT_NE(
      ReplayFailure(replay_dir, recording).find("the run no longer matches the recording at step "),
      std::string::npos);

  // Cut short before its end (a crash): the replay says so at its last input.
  WriteRecording(lines.substr(0, lines.rfind("keys ")));
  EXPECT_NE(ReplayFailure(replay_dir, recording).find("the recording stops before its run ended"),
            std::string::npos);
}

// A recording cut short, in the middle of a line or between two, during
// the loading or later, replays its complete lines and then says that it
// was cut short, and where.
TEST_F(RecordReplayTest, ARecordingCutShortReplaysUpToItsBreakAndSaysSo) {
  HeadlessHost host;
  ScriptAShortRun(host);
  RecordRun(host, recorded_dir, recording);
  const std::string lines = RecordingLines();
  auto line_of = [&](size_t at) { return std::count(lines.begin(), lines.begin() + at, '\n') + 1; };
  const size_t second_read = lines.find("\nread highscre.dat ") + 1;
  const size_t last_keys = lines.rfind("\nkeys ") + 1;
  const size_t end = lines.rfind("\nend ") + 1;
  ASSERT_TRUE(second_read > 0 && last_keys > 0 && end > 0);
  struct Cut {
    const char* what;
    size_t at;
    std::string says;
  };
  const std::string cut = "the recording stops before its run ended (the run was cut short";
  const Cut cuts[] = {
      {"in a read during the loading", second_read + 20,
       cut + ", in the middle of line " + std::to_string(line_of(second_read)) + ")"},
      {"after a read during the loading", second_read, cut + ")"},
      {"in its last keys", last_keys + 9,
       cut + ", in the middle of line " + std::to_string(line_of(last_keys)) + ")"},
      {"in its end line", end + 5, cut + ", in the middle of line " + std::to_string(line_of(end)) + ")"},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.what);
    WriteRecording(lines.substr(0, c.at));
    const std::string failure = ReplayFailure(replay_dir, recording);
    EXPECT_TRUE(failure.starts_with(c.says + "; the replay has come to its last input, at step "))
        << failure;
  }
}

// ---- The command line ----

struct Command {
  int status;
  std::string out;
};

Command RunOrvantis(const std::string& arguments, const TempDir& dir) {
  const std::string command = "cd '" + dir.path().string() + "' && '" ORV_GAME_DIR "/orvantis' " +
                              arguments + " 2>stderr.txt";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST_F(RecordReplayTest, TheCommandLineReplaysHeadlessAndPrintsTheFinalScreen) {
  HeadlessHost host;
  ScriptAWholeRun(host);
  const Outcome recorded = RecordRun(host, recorded_dir, recording);

  const Command run =
      RunOrvantis("--replay '" + recording.string() + "' --headless --output out", replay_dir);
  EXPECT_EQ(run.status, 0) << replay_dir.Read("stderr.txt");
  EXPECT_EQ(run.out, TextScreenAsUtf8(recorded.screen));
  EXPECT_TRUE(run.out.ends_with("\n") && !run.out.ends_with("\n\n")) << run.out;
  EXPECT_TRUE(replay_dir.Read("out/gameback.gra") == recorded.gameback);
  EXPECT_EQ(replay_dir.Read("out/highscre.dat"), recorded.highscores);
  EXPECT_FALSE(replay_dir.Exists("gameback.gra"));

  // What a replay killed while it wrote its files left in the folder goes
  // the next time, and is told; nothing else there does.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string left = "highscre.dat.orvantis-" + std::to_string(gone) + "-1.tmp";
  const std::string other = "notes.txt.orvantis-" + std::to_string(gone) + "-1.tmp";
  replay_dir.Write("out/" + left, " 1024  10");
  replay_dir.Write("out/" + other, "not a file a replay writes");
  const Command again =
      RunOrvantis("--replay '" + recording.string() + "' --headless --output out", replay_dir);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(replay_dir.Read("stderr.txt"),
            "orvantis: removed " + left + ", left by a save that never finished\n");
  EXPECT_FALSE(replay_dir.Exists("out/" + left));
  EXPECT_TRUE(replay_dir.Exists("out/" + other));
  EXPECT_EQ(replay_dir.Read("out/highscre.dat"), recorded.highscores);

  // A recording of an older build, before the clock read whole hundredths.
  const std::string lines = RecordingLines();
  const size_t game_line = lines.find('\n') + 1;
  EXPECT_EQ(lines.substr(0, game_line), "orvantis-recording 3\n");
  EXPECT_EQ(lines.substr(game_line, lines.find('\n', game_line) + 1 - game_line),
            "game " + std::string(GameVersion()) + "\n");
  WriteRecording("orvantis-recording 1" + lines.substr(lines.find('\n', game_line)));
  const Command older =
      RunOrvantis("--replay '" + recording.string() + "' --headless", replay_dir);
  EXPECT_EQ(older.status, 1);
  EXPECT_EQ(older.out, "");
  EXPECT_EQ(replay_dir.Read("stderr.txt"),
            "orvantis: " + recording.string() +
                ": line 1: the recording was made by an older build of the game (version 1 of "
                "the format); the game's clock has changed since, so its run would not go as "
                "recorded and cannot be replayed (this build reads version 3)\n");

  WriteRecording(lines.substr(0, 30));
  const Command broken =
      RunOrvantis("--replay '" + recording.string() + "' --headless", replay_dir);
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.out, "");
  EXPECT_EQ(
      replay_dir.Read("stderr.txt"),
      "orvantis: " + recording.string() +
          ": line 2: the line is cut short (it has no line end): the recording is truncated\n");
}

}  // namespace
}  // namespace orv
