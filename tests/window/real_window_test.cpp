// The player's build in a real window: build/game/orvantis, copied into a
// fresh directory, on a virtual X server, played with real key events.
// Every step waits for what the game shows or writes (a window, a file, a
// screen read back from the game's own screenshots, a line of output),
// with generous time limits, so that a loaded machine only makes it slower.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/files/screen_file.h"
#include "platform/headless/headless_host.h"
#include "platform/journal/recorder.h"
#include "platform/machine/machine.h"
#include "program/program.h"
#include "program/state.h"
#include "tests/support/captures.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/high_scores.h"
#include "tests/support/scripted_game.h"
#include "tests/support/shipped_files.h"
#include "tests/window/child_process.h"
#include "tests/window/screenshot_text.h"
#include "tests/window/sound_server.h"
#include "tests/window/x_session.h"
#include "window_icon_pixels.h"  // made by the build

namespace orv {
namespace {

namespace fs = std::filesystem;

// A fresh directory that is removed with everything in it.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "orv-window-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A home of the game's own under `scratch`, so that its settings and
// player's files never reach those of whoever runs the tests.
std::map<std::string, std::string> PrivateHome(const fs::path& scratch) {
  const fs::path home = scratch / "home";
  fs::create_directories(home / ".config");
  return {{"HOME", home.string()},
          {"XDG_CONFIG_HOME", (home / ".config").string()},
          {"XDG_DATA_HOME", (home / ".local" / "share").string()}};
}

// The game as the build ships it, copied, with a hall of fame of its own.
fs::path CopyGame(const fs::path& into, const std::string& high_scores) {
  const fs::path game = into / "game";
  fs::create_directory(game);
  fs::copy_file(fs::path(ORV_GAME_DIR) / "orvantis", game / "orvantis");
  CopyShippedFiles(game);
  std::ofstream(game / "highscre.dat", std::ios::binary) << high_scores;
  return game;
}

struct HighScore {
  std::string name;
  int score;
  bool operator==(const HighScore&) const = default;
};

// The seven entries of a hall-of-fame file; none while it does not hold
// all its numbers (it may be half written).
std::optional<std::vector<HighScore>> ReadHighScores(const fs::path& path) {
  using namespace high_scores;
  std::istringstream in(ReadWholeFile(path));
  std::vector<long> numbers;
  for (long n; in >> n;) numbers.push_back(n);
  if (numbers.size() != kNumbers || !in.eof()) return std::nullopt;
  std::vector<HighScore> table;
  for (int i = 0; i < kEntries; ++i) {
    const long* entry_numbers = &numbers[kNumbersPerEntry * i];
    HighScore entry{"", static_cast<int>(entry_numbers[kNameLength])};
    for (int j = 0; j < kNameLength; ++j)
      entry.name += static_cast<char>(CharacterCode(static_cast<double>(entry_numbers[j])));
    table.push_back(entry);
  }
  return table;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The home folder of the user that the tests' games run for, beside the
// game's folder: never the real user's.
fs::path HomeBeside(const fs::path& directory) { return directory.parent_path() / "home"; }

// The game (directory/orvantis, or `executable`) running in `directory` on
// the X session, without sound (SDL's dummy audio device) unless `sound`
// names a sound server, its output in files beside it, for a user whose
// home is HomeBeside(directory).
class WindowedGame {
 public:
  WindowedGame(XSession& x, const fs::path& directory,
               const std::vector<std::string>& command_line = {}, const fs::path& executable = {},
               SoundServer* sound = nullptr)
      : x_(x), directory_(directory), out_(directory.parent_path() / "stdout.txt"),
        err_(directory.parent_path() / "stderr.txt") {
    ChildOptions options;
    options.directory = directory;
    options.environment = PrivateHome(directory.parent_path());
    options.environment["DISPLAY"] = x.display();
    options.environment["SDL_AUDIODRIVER"] = "dummy";
    if (sound) {
      options.environment.merge(sound->ClientEnvironment());
      options.environment["SDL_AUDIODRIVER"] = "pulseaudio";
    }
    options.unset = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    options.out = out_;
    options.err = err_;
    std::vector<std::string> argv = {(executable.empty() ? directory / "orvantis" : executable).string()};
    argv.insert(argv.end(), command_line.begin(), command_line.end());
    process_ = std::make_unique<ChildProcess>(argv, options);
  }

  ChildProcess& process() { return *process_; }
  std::string Out() const { return ReadWholeFile(out_); }
  std::string Err() const { return ReadWholeFile(err_); }

  // Waits for the game's window and gives it the keyboard.
  bool Open() {
    window_ = x_.FindWindow("Orvantis", Seconds(30));
    return !window_.empty() && x_.Focus(window_);
  }

  bool Press(const std::vector<std::string>& keys) { return x_.Focus(window_) && x_.Keys(keys); }
  const std::string& window() const { return window_; }

  // The screen as the game holds it, through its F12 screenshot.
  std::optional<RgbImage> Screenshot() {
    const std::string saved = "screenshot saved as ";
    const size_t before = Count(Err(), saved);
    if (!Press({"F12"})) return std::nullopt;
    std::string err;
    if (!WaitUntil([&] { return Count(err = Err(), saved) > before; }, Seconds(20))) return std::nullopt;
    const size_t at = err.rfind(saved) + saved.size();
    return ReadPng((directory_ / err.substr(at, err.find('\n', at) - at)).string());
  }

  // Takes screenshots until one shows what `shows` looks for.
  template <typename Shows>
  bool WaitForScreen(Shows shows, Seconds timeout) {
    return WaitUntil(
        [&] {
          const std::optional<RgbImage> shot = Screenshot();
          return shot && shows(*shot);
        },
        timeout);
  }

 private:
  XSession& x_;
  fs::path directory_, out_, err_;
  std::unique_ptr<ChildProcess> process_;
  std::string window_;
};

// Says on standard error how far a run has come and when, so that a run
// that fails on a slow machine shows where it stood.
class Progress {
 public:
  void Reached(const char* step) {
    const Seconds elapsed = std::chrono::steady_clock::now() - start_;
    std::fprintf(stderr, "[window] %5.1f s  %s\n", elapsed.count(), step);
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// One virtual X server for all the tests that need one.
class RealWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { x_ = XSession::Start(why_); }
  static void TearDownTestSuite() { x_.reset(); }
  void SetUp() override {
    if (!x_) GTEST_SKIP() << "no X server could start here: " << why_;
  }

  static std::unique_ptr<XSession> x_;
  static std::string why_;
};
std::unique_ptr<XSession> RealWindowTest::x_;
std::string RealWindowTest::why_;

bool ShowsLivesMessageWaiting(const RgbImage& shot) {
  // The message's text has faded in fully (palette entry 16 at 10, 60, 60).
  const std::array<uint8_t, 3> faded_in = {ShownComponent(10), ShownComponent(60), ShownComponent(60)};
  return ShotText(shot, 12, 12, 16) == "You have 3 lives" && ShotTextColour(shot, 12, 12) == faded_in;
}

bool AsksForTheName(const RgbImage& shot) {
  return ShotText(shot, 21, 2, 24) == " Please enter your name " &&
         ShotText(shot, 6, 6, 20) == std::string(20, '.');
}

// From the menu: a game, ended at once, with the name Tester entered into
// the hall of fame (a blank one), each step waited for; the player's files
// are expected in `files`.
void PlayAGameAndEnterTheName(WindowedGame& game, const fs::path& files, Progress& progress) {
  // A key skips the intro; Enter on the menu's first entry starts a game,
  // which saves its background first.
  ASSERT_TRUE(game.Press({"space", "Return"}));
  const fs::path background = files / "gameback.gra";
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(background) && fs::file_size(background) == 64007; },
                        Seconds(60)))
      << "no gameback.gra\n" << game.Err();
  progress.Reached("gameback.gra is written");
  EXPECT_EQ(ReadWholeFile(background).substr(0, screen_file::kHeaderBytes),
            screen_file::Header(0, screen_file::kWholeScreen));

  // Esc closes the first message, then ends the game; the score of 0
  // enters the hall of fame in place 1, and the game asks for a name.
  ASSERT_TRUE(game.WaitForScreen(ShowsLivesMessageWaiting, Seconds(30)));
  progress.Reached("the first message waits");
  ASSERT_TRUE(game.Press({"Escape"}));
  ASSERT_TRUE(game.WaitForScreen(
      [](const RgbImage& shot) { return ShotText(shot, 12, 12, 16) != "You have 3 lives"; }, Seconds(30)));
  progress.Reached("the first message is closed");
  bool asked = false;
  for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
    // A later Esc lands in the name field, which ignores it.
    ASSERT_TRUE(game.Press({"Escape"}));
    asked = game.WaitForScreen(AsksForTheName, Seconds(10));
  }
  ASSERT_TRUE(asked) << "the hall of fame did not ask for a name";
  progress.Reached("the hall of fame asks for a name");

  ASSERT_TRUE(game.Press({"T", "e", "s", "t", "e", "r", "Return"}));
  std::vector<HighScore> expected(high_scores::kEntries,
                                 HighScore{std::string(high_scores::kNameLength, ' '), 0});
  expected[0].name = "Tester" + std::string(14, ' ');
  EXPECT_TRUE(WaitUntil([&] { return ReadHighScores(files / "highscre.dat") == expected; }, Seconds(30)))
      << "highscre.dat: " << ReadWholeFile(files / "highscre.dat");
  progress.Reached("highscre.dat holds the name");
}

// Quits from the menu: Up from the first entry is the last, and a key
// skips the credits; the closing screen then comes out on standard output.
void QuitToTheClosingScreen(WindowedGame& game, Progress& progress) {
  ASSERT_TRUE(game.Press({"Up", "Return", "space"}));
  const std::string played = "You have played Orvantis for";
  ASSERT_TRUE(WaitUntil([&] { return game.Out().find(played) != std::string::npos; }, Seconds(60)))
      << "stdout: " << game.Out() << "\nstderr: " << game.Err();
  progress.Reached("the closing screen is printed");
}

// A run from the menu to the closing screen, recorded as it goes; then
// the recording, replayed headless, gives the same files and screen.
TEST_F(RealWindowTest, ARecordedRunFromTheMenuToTheClosingScreenAndItsReplay) {
  ScratchDir scratch;
  const fs::path dir = CopyGame(scratch.path(), BlankHighScores());
  const fs::path recording = scratch.path() / "run.rec";
  Progress progress;
  WindowedGame game(*x_, dir, {"--record", recording.string()});
  ASSERT_TRUE(game.Open()) << "no window appeared\n" << game.Err();
  progress.Reached("the window is open");

  PlayAGameAndEnterTheName(game, dir, progress);
  if (HasFatalFailure()) return;
  QuitToTheClosingScreen(game, progress);
  if (HasFatalFailure()) return;
  const std::string out = game.Out();

  const std::regex report("You have played Orvantis for (\\d+) minute\\(s\\) and (\\d+) second\\(s\\)");
  EXPECT_TRUE(std::regex_search(out, report)) << out;
  EXPECT_FALSE(out.ends_with("\n\n")) << "empty rows at the end:\n" << out;

  // The window stays until a key is pressed; then the game ends with 0.
  EXPECT_TRUE(game.process().running());
  ASSERT_TRUE(game.Press({"space"}));
  ASSERT_EQ(game.process().WaitExit(Seconds(30)), 0) << game.Err();

  // The replay writes its files elsewhere and leaves those of the run alone.
  std::map<std::string, std::string> live;
  for (const char* file : {"gameback.gra", "highscre.dat"}) live[file] = ReadWholeFile(dir / file);
  const fs::path replayed = scratch.path() / "replayed";
  ChildOptions options;
  options.directory = dir;
  options.environment = PrivateHome(scratch.path());
  const std::optional<std::string> replay_out = RunForOutput(
      {(dir / "orvantis").string(), "--replay", recording.string(), "--headless", "--output", replayed.string()},
      options, Seconds(60));
  ASSERT_TRUE(replay_out) << "the replay failed";
  progress.Reached("the recording is replayed");
  EXPECT_EQ(*replay_out, out);
  for (const auto& [file, contents] : live) {
    EXPECT_EQ(ReadWholeFile(replayed / file), contents) << file;
    EXPECT_EQ(ReadWholeFile(dir / file), contents) << file;
  }
}

// A run recorded on the headless host in `dir` (a game with a name, quit,
// the credits), replayed in the window and watched with the pace keys:
// 4x, 2x, a pause, 1x and 4x again. It ends on the closing screen that the
// headless replay prints, and the replay wrote no file of the run's.
TEST_F(RealWindowTest, AReplayWatchedAtEveryPaceEndsOnTheRecordedScreen) {
  ScratchDir scratch;
  const fs::path dir = CopyGame(scratch.path(), BlankHighScores());
  const fs::path recording = scratch.path() / "run.rec";
  {
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    HeadlessHost host;
    ScriptAGameWithAName(host, "Watcher");
    Recorder recorder(recording.string());
    Machine machine(host, &recorder);
    SharedState state(machine);
    EXPECT_EQ(host.Run(machine, [&] { RunProgram(state); }), RunEnd::ProgramEnd);
    fs::current_path(previous);
  }
  std::ofstream(dir / "highscre.dat", std::ios::binary) << BlankHighScores();
  const std::map<std::string, std::string> before = FilesBelow(dir);
  ChildOptions options;
  options.directory = dir;
  options.environment = PrivateHome(scratch.path());
  const std::optional<std::string> closing =
      RunForOutput({(dir / "orvantis").string(), "--replay", recording.string(), "--headless"}, options,
                   Seconds(60));
  ASSERT_TRUE(closing && closing->find("You have played Orvantis for") != std::string::npos)
      << closing.value_or("the headless replay failed");

  Progress progress;
  WindowedGame game(*x_, dir, {"--replay", recording.string()});
  ASSERT_TRUE(game.Open()) << "no window appeared\n" << game.Err();
  progress.Reached("the replay's window is open");
  for (const char* key : {"4", "2", "space", "space", "1", "4"}) {
    ASSERT_TRUE(game.Press({key}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ASSERT_TRUE(WaitUntil([&] { return game.Out() == *closing; }, Seconds(60)))
      << "stdout: " << game.Out() << "\nstderr: " << game.Err();
  progress.Reached("the replay shows the closing screen");
  ASSERT_TRUE(game.Press({"space"}));
  ASSERT_EQ(game.process().WaitExit(Seconds(30)), 0) << game.Err();
  EXPECT_EQ(game.Err().find("orvantis:"), std::string::npos) << game.Err();
  EXPECT_TRUE(Changed(before, FilesBelow(dir)).empty());
}

// The kept runs in the player's folder, oldest first.
std::vector<fs::path> KeptRuns(const fs::path& player) {
  std::vector<fs::path> runs;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(player / "runs", error)) runs.push_back(entry.path());
  std::sort(runs.begin(), runs.end());
  return runs;
}

// Every run in the window is kept in runs/ of the player's folder: one
// closed as a player closes it ends with its end line, one killed in the
// middle of a game is kept as cut short, and each replays as far as it
// goes. A run recorded with --record, and a replay, keep none.
TEST_F(RealWindowTest, EveryRunInTheWindowIsKeptAlsoOneKilledInAGame) {
  ScratchDir scratch;
  const fs::path dir = CopyGame(scratch.path(), BlankHighScores());
  ChildOptions replaying;
  replaying.directory = dir;
  replaying.environment = PrivateHome(scratch.path());
  replaying.err = scratch.path() / "replay-stderr.txt";
  {
    WindowedGame game(*x_, dir);
    ASSERT_TRUE(game.Open()) << "no window appeared\n" << game.Err();
    game.process().Signal(SIGTERM);
    EXPECT_EQ(game.process().WaitExit(Seconds(20)), 0);
  }
  std::vector<fs::path> runs = KeptRuns(dir);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(std::regex_match(runs[0].filename().string(), std::regex("20[0-9]{2}-[01][0-9]-[0-3][0-9]-[0-2][0-9][0-5][0-9]\\.rec")))
      << runs[0];
  EXPECT_TRUE(std::regex_search(ReadWholeFile(runs[0]), std::regex("\nend quit [0-9]+\n$")));
  EXPECT_EQ(RunForOutput({(dir / "orvantis").string(), "--replay", runs[0].string(), "--headless"}, replaying,
                         Seconds(60)),
            std::optional<std::string>(""))
      << ReadWholeFile(replaying.err);

  {
    WindowedGame game(*x_, dir);
    ASSERT_TRUE(game.Open()) << "no window appeared\n" << game.Err();
    ASSERT_TRUE(game.Press({"space", "Return"}));
    ASSERT_TRUE(game.WaitForScreen(ShowsLivesMessageWaiting, Seconds(60)));
    game.process().Signal(SIGKILL);
    EXPECT_EQ(game.process().WaitExit(Seconds(20)), 128 + SIGKILL);
  }
  runs = KeptRuns(dir);
  ASSERT_EQ(runs.size(), 2u);
  // The newer: -2 of the same minute (which sorts first), or the later minute.
  const bool same_minute = runs[0].filename().string().size() > runs[1].filename().string().size();
  const fs::path killed = same_minute ? runs[0] : runs[1];
  const fs::path whole = same_minute ? runs[1] : runs[0];
  const std::string lines = ReadWholeFile(killed);
  EXPECT_NE(lines.find("\nwrite gameback.gra"), std::string::npos);  // in the game
  EXPECT_EQ(lines.find("\nend "), std::string::npos);
  EXPECT_EQ(RunForOutput({(dir / "orvantis").string(), "--replay", killed.string(), "--headless"}, replaying,
                         Seconds(60)),
            std::nullopt);
  EXPECT_NE(ReadWholeFile(replaying.err).find("the recording stops before its run ended (the run was cut short"),
            std::string::npos)
      << ReadWholeFile(replaying.err);

  {
    WindowedGame game(*x_, dir, {"--record", (scratch.path() / "asked.rec").string()});
    ASSERT_TRUE(game.Open()) << "no window appeared\n" << game.Err();
    game.process().Signal(SIGTERM);
    EXPECT_EQ(game.process().WaitExit(Seconds(20)), 0);
  }
  {
    // The whole run was closed a moment after its window opened, and its
    // replay closes itself at that moment: a signal of the test's would
    // race the replay's own end.
    WindowedGame game(*x_, dir, {"--replay", whole.string()});
    EXPECT_EQ(game.process().WaitExit(Seconds(30)), 0) << game.Err();
  }
  EXPECT_EQ(KeptRuns(dir).size(), 2u);
}

// [record] keep = N keeps the N newest runs, of those kept before too,
// and removes nothing that is not a kept run; keep = 0 keeps no new run
// and leaves the kept ones alone.
TEST_F(RealWindowTest, TheRunsKeptArePrunedToTheSettingAndKeepZeroKeepsNone) {
  ScratchDir scratch;
  const fs::path dir = CopyGame(scratch.path(), BlankHighScores());
  const fs::path runs = dir / "runs", settings = HomeBeside(dir) / ".config/orvantis/orvantis.ini";
  fs::create_directories(runs);
  fs::create_directories(settings.parent_path());
  for (const char* old : {"2020-01-01-0001.rec", "2020-01-01-0002.rec", "2020-01-01-0003.rec", "mine.rec"})
    std::ofstream(runs / old) << "orvantis-recording 3\n";
  auto play = [&] {
    WindowedGame game(*x_, dir);
    ASSERT_TRUE(game.Open()) << "no window appeared\n" << game.Err();
    game.process().Signal(SIGTERM);
    EXPECT_EQ(game.process().WaitExit(Seconds(20)), 0) << game.Err();
  };
  auto names = [&] {
    std::vector<std::string> out;
    for (const fs::path& run : KeptRuns(dir)) out.push_back(run.filename().string());
    return out;
  };
  std::ofstream(settings) << "[record]\nkeep = 2\n";
  play();
  std::vector<std::string> kept = names();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0], "2020-01-01-0003.rec");
  EXPECT_EQ(kept[2], "mine.rec");
  const std::string first = kept[1];
  play();
  kept = names();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_FALSE(kept[0].starts_with("2020-")) << kept[0];
  EXPECT_TRUE(std::find(kept.begin(), kept.end(), first) != kept.end()) << first;
  EXPECT_EQ(kept[2], "mine.rec");

  std::ofstream(settings) << "[record]\nkeep = 0\n";
  play();
  EXPECT_EQ(names(), kept);
}

// SDL turns the request to close the window, and the signal to end, into
// the same quit event.
// With sound on, a game that waits in the menu holds no stream on the
// sound server (which then has nothing to do and may suspend the sound
// card), and a key's sound still plays: its stream comes with the sound
// and goes once it has played.
TEST_F(RealWindowTest, AWaitingMenuHoldsNoStreamOnTheSoundServerAndAKeyStillSounds) {
  ScratchDir scratch;
  std::string why;
  std::unique_ptr<SoundServer> sound = SoundServer::Start(scratch.path() / "sound", why);
  if (!sound) GTEST_SKIP() << why;
  ASSERT_TRUE(sound->StartRecording());
  WindowedGame game(*x_, CopyGame(scratch.path(), BlankHighScores()), {}, {}, sound.get());
  ASSERT_TRUE(game.Open()) << game.Err();
  // The intro's tune plays on a stream of its own.
  EXPECT_TRUE(WaitUntil([&] { return sound->Streams() == 1; }, Seconds(30))) << game.Err();
  ASSERT_TRUE(game.Press({"space"}));  // skips the intro
  const auto silent = [&] { return sound->Streams() == 0; };
  EXPECT_TRUE(WaitUntil(silent, Seconds(30))) << "streams: " << sound->Streams().value_or(-1);
  std::this_thread::sleep_for(std::chrono::seconds(3));  // the wipe and the menu's rings
  EXPECT_TRUE(silent());
  for (int press = 0; press < 3; ++press) {
    SCOPED_TRACE(press);
    const size_t before = sound->Recorded();
    ASSERT_TRUE(game.Press({"Down"}));  // the menu's tone
    // Louder than -40 dB of full scale.
    EXPECT_TRUE(WaitUntil([&] { return sound->LoudestSince(before) > 0.01f; }, Seconds(10)));
    EXPECT_TRUE(WaitUntil(silent, Seconds(10))) << "streams: " << sound->Streams().value_or(-1);
  }
  EXPECT_TRUE(game.process().running()) << game.Err();
}

TEST_F(RealWindowTest, AQuitRequestEndsTheGameAtOnceWithStatus0) {
  ScratchDir scratch;
  WindowedGame game(*x_, CopyGame(scratch.path(), BlankHighScores()));
  ASSERT_TRUE(game.Open()) << "no window appeared\n" << game.Err();
  game.process().Signal(SIGTERM);
  EXPECT_EQ(game.process().WaitExit(Seconds(20)), 0);
  EXPECT_EQ(game.Out(), "");
}

std::string Described(const std::optional<WindowGeometry>& g) {
  if (!g) return "none";
  return std::to_string(g->width) + " x " + std::to_string(g->height) + " at " + std::to_string(g->x) + ", " +
         std::to_string(g->y);
}

// Under a window manager that frames the window with a title bar and
// borders: five starts in a row open at the same place, and after the
// player moved the window the next starts open where it was left. (The
// place remembered was the window's inside while the frame was put there,
// so each start opened a title bar lower than the last.)
TEST(WindowManagerTest, EveryStartOpensWhereTheLastRunLeftTheWindow) {
  std::string why;
  std::unique_ptr<XSession> x = XSession::Start(why, XSession::Desktop::WindowManager, 1366, 768);
  if (!x) GTEST_SKIP() << "no X server with a window manager here: " << why;
  ScratchDir scratch;
  const fs::path dir = CopyGame(scratch.path(), BlankHighScores());
  std::vector<std::string> places;
  std::string moved;
  for (int start = 1; start <= 5; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    WindowedGame game(*x, dir);
    ASSERT_TRUE(game.Open()) << "no window appeared\n" << game.Err();
    ASSERT_TRUE(x->Framed(game.window(), Seconds(30))) << "the window manager did not frame the window";
    places.push_back(Described(x->Geometry(game.window())));
    if (start == 3) {
      ASSERT_TRUE(x->Move(game.window(), 300, 200));
      moved = Described(x->Geometry(game.window()));
      // A screenshot taken is a key the game has read, after the move.
      ASSERT_TRUE(game.Screenshot());
    }
    game.process().Signal(SIGTERM);
    ASSERT_EQ(game.process().WaitExit(Seconds(20)), 0) << game.Err();
  }
  EXPECT_NE(places[0], moved);
  EXPECT_EQ(places, (std::vector<std::string>{places[0], places[0], places[0], moved, moved}));
}

// Closing the terminal that started the game (SIGHUP) ends it as a closed
// window does: at once, with status 0, and its recording with the end line,
// so that it replays cleanly.
TEST_F(RealWindowTest, AHangUpEndsTheGameAsAQuitRequestDoes) {
  ScratchDir scratch;
  const fs::path dir = CopyGame(scratch.path(), BlankHighScores());
  const fs::path recording = scratch.path() / "run.rec";
  WindowedGame game(*x_, dir, {"--record", recording.string()});
  ASSERT_TRUE(game.Open()) << "no window appeared\n" << game.Err();
  game.process().Signal(SIGHUP);
  EXPECT_EQ(game.process().WaitExit(Seconds(20)), 0);
  const std::string lines = ReadWholeFile(recording);
  EXPECT_TRUE(std::regex_search(lines, std::regex("\nend quit [0-9]+\n$"))) << lines;
  ChildOptions options;
  options.directory = dir;
  options.environment = PrivateHome(scratch.path());
  options.err = scratch.path() / "replay-stderr.txt";
  EXPECT_EQ(RunForOutput({(dir / "orvantis").string(), "--replay", recording.string(), "--headless"},
                         options, Seconds(60)),
            std::optional<std::string>(""))
      << ReadWholeFile(options.err);
}

// A missing data file: the error screen in the window and on standard
// output, and on standard error the file with the folders it was looked for
// in. Without loading.ary the game's folder does not hold the data, so the
// game looked in the player's folder, the current folder (the executable's
// too) and the installed data folder beside it.
TEST_F(RealWindowTest, AMissingDataFileIsNamedOnStandardErrorWithItsFolders) {
  ScratchDir scratch;
  const fs::path dir = CopyGame(scratch.path(), BlankHighScores());
  fs::remove(dir / "loading.ary");
  WindowedGame game(*x_, dir);
  ASSERT_TRUE(game.Open()) << "no window appeared\n" << game.Err();
  const std::string screen = std::string(28, ' ') + "Tamvelin Errorhandler 1.0\n" +
                             " Regular error: Error number 53\n";
  ASSERT_TRUE(WaitUntil([&] { return game.Out() == screen; }, Seconds(30))) << game.Out();
  EXPECT_EQ(game.Err(), "orvantis: loading.ary was not found in " +
                            (HomeBeside(dir) / ".local/share/orvantis").string() + ", " +
                            fs::canonical(dir).string() + " or " +
                            (fs::canonical(scratch.path()) / "share/orvantis").string() + "\n");
  ASSERT_TRUE(game.Press({"space"}));
  EXPECT_EQ(game.process().WaitExit(Seconds(30)), 0);
}

// The numbers of a window's _NET_WM_ICON as xprop prints them in the
// format 32c ("_NET_WM_ICON = 64, 64, 4278190080, ..."): width, height,
// then each pixel as 0xAARRGGBB.
std::vector<uint32_t> IconNumbers(const std::string& xprop) {
  std::vector<uint32_t> numbers;
  std::istringstream in(xprop.substr(xprop.find('=') + 1));
  for (std::string number; std::getline(in, number, ',');) numbers.push_back(std::stoul(number));
  return numbers;
}

std::vector<uint32_t> TheGamesIcon() {
  std::vector<uint32_t> numbers = {uint32_t(kWindowIconWidth), uint32_t(kWindowIconHeight)};
  for (int i = 0; i < kWindowIconWidth * kWindowIconHeight; ++i) {
    const uint8_t* p = &kWindowIcon[4 * i];
    numbers.push_back(uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
  }
  return numbers;
}

bool OnPath(const std::string& program) {
  std::istringstream path(getenv("PATH") ? getenv("PATH") : "");
  for (std::string folder; std::getline(path, folder, ':');)
    if (!folder.empty() && access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
  return false;
}

// Write permissions back on a folder once the test is done with it.
struct WritableAgain {
  fs::path folder;
  ~WritableAgain() { SetWritable(folder, true); }
};

// The game installed from this build (cmake --install into a prefix that
// is then made read-only), started from an empty folder for a user with a
// fresh home: its window has the game's icon, the player's files land in
// ~/.local/share/orvantis, and nothing is written into the prefix or the
// current folder.
TEST_F(RealWindowTest, TheInstalledGamePlaysFromAnyFolderAndKeepsThePlayersFilesInTheirs) {
  ScratchDir scratch;
  const fs::path prefix = scratch.path() / "prefix", empty = scratch.path() / "empty";
  const std::string install = std::string("'") + ORV_CMAKE_COMMAND + "' --install '" +
                              fs::path(ORV_GAME_DIR).parent_path().string() + "' --prefix '" +
                              prefix.string() + "' >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0) << install;
  std::ofstream(prefix / "share/orvantis/highscre.dat", std::ios::binary) << BlankHighScores();
  fs::create_directory(empty);
  SetWritable(prefix, false);
  WritableAgain writable_again{prefix};
  const std::map<std::string, std::string> installed = FilesBelow(prefix);

  Progress progress;
  WindowedGame game(*x_, empty, {}, prefix / "bin/orvantis");
  ASSERT_TRUE(game.Open()) << "no window appeared\n" << game.Err();
  progress.Reached("the window is open");
  if (OnPath("xprop")) {
    const std::optional<std::string> icon =
        RunForOutput({"xprop", "-display", x_->display(), "-id", game.window(), "-notype", "-f",
                      "_NET_WM_ICON", "32c", "_NET_WM_ICON"},
                     {}, Seconds(20));
    ASSERT_TRUE(icon) << "xprop failed";
    EXPECT_EQ(IconNumbers(*icon), TheGamesIcon()) << icon->substr(0, 200);
  }

  const fs::path player = HomeBeside(empty) / ".local/share/orvantis";
  PlayAGameAndEnterTheName(game, player, progress);
  if (HasFatalFailure()) return;
  QuitToTheClosingScreen(game, progress);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(game.Press({"space"}));
  ASSERT_EQ(game.process().WaitExit(Seconds(30)), 0) << game.Err();

  EXPECT_TRUE(Changed(installed, FilesBelow(prefix)).empty());
  EXPECT_TRUE(fs::is_empty(empty));
  // The screenshots that the test read the screen from are the player's too.
  EXPECT_TRUE(fs::exists(player / "orvantis-001.png"));
}

TEST(NoWindowTest, WithoutADisplayTheGameSaysSoAndExitsWith1) {
  const struct {
    const char* display;  // none: unset
    const char* first_line;
  } cases[] = {
      {nullptr,
       "orvantis: no display found: DISPLAY and WAYLAND_DISPLAY are not set, so there is no "
       "desktop to open the window on\n"},
      {":4242",  // no X server there
       "orvantis: no display found: the display server of DISPLAY=:4242 cannot be reached or "
       "refused the connection\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display ? c.display : "DISPLAY unset");
    ScratchDir scratch;
    const fs::path dir = CopyGame(scratch.path(), BlankHighScores());
    const fs::path runtime = scratch.path() / "runtime";  // no display server's socket here
    fs::create_directory(runtime);
    ChildOptions options;
    options.directory = dir;
    options.environment = PrivateHome(scratch.path());
    options.environment["XDG_RUNTIME_DIR"] = runtime.string();
    options.environment["SDL_AUDIODRIVER"] = "dummy";
    options.unset = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    if (c.display) options.environment["DISPLAY"] = c.display;
    else options.unset.push_back("DISPLAY");
    options.out = scratch.path() / "stdout.txt";
    options.err = scratch.path() / "stderr.txt";
    ChildProcess game({(dir / "orvantis").string()}, options);
    EXPECT_EQ(game.WaitExit(Seconds(30)), 1);
    EXPECT_EQ(ReadWholeFile(options.out), "");
    // In plain words first, then SDL's reason on a line of its own.
    const std::string err = ReadWholeFile(options.err);
    EXPECT_TRUE(err.starts_with(c.first_line)) << err;
    EXPECT_NE(err.find("\norvantis: SDL's reason: "), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "gameback.gra"));
  }
}

// A process that ends at once, and is gone by the time this returns.
pid_t GoneProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// What saves of a killed run left in the player's folder goes at the next
// start, which says so; the game's own files stay.
TEST(NoWindowTest, AtStartTheGameRemovesWhatKilledSavesLeftAndSaysSo) {
  ScratchDir scratch;
  const fs::path dir = CopyGame(scratch.path(), BlankHighScores());
  const std::string left = "highscre.dat.orvantis-" + std::to_string(GoneProcess()) + "-1.tmp";
  std::ofstream(dir / left) << " 1024 ";
  ChildOptions options;
  options.directory = dir;
  options.environment = PrivateHome(scratch.path());
  options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  options.err = scratch.path() / "stderr.txt";
  ChildProcess game({(dir / "orvantis").string()}, options);
  EXPECT_EQ(game.WaitExit(Seconds(30)), 1);  // no display here either
  EXPECT_TRUE(ReadWholeFile(options.err)
                  .starts_with("orvantis: removed " + left + ", left by a save that never finished\n"))
      << ReadWholeFile(options.err);
  EXPECT_FALSE(fs::exists(dir / left));
  EXPECT_EQ(ReadWholeFile(dir / "highscre.dat"), BlankHighScores());
}

}  // namespace
}  // namespace orv
