// A whole run of the program on the shipped data files: loading, the intro
// skipped with a key, a game ended with Esc, a name entered in the hall of
// fame, the table shown, the manual read, quit, the credits and the closing
// screen with the time played.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>

#include "platform/journal/recorder.h"
#include "program/program.h"
#include "tests/support/high_scores.h"
#include "tests/support/rig.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

// The shipped data files, copied into a fresh working directory.
struct GameDir : TempDir {
  GameDir() { CopyShippedFiles(); }
};

// The headless host that presses Esc at the first pass of the game loop
// that waits for the clock, then scripts the rest of the run, and keeps
// the screen of every wait for a key.
class RunHost : public HeadlessHost {
 public:
  const Display* display = nullptr;
  const SharedState* state = nullptr;
  std::function<void()> after_escape;
  struct KeyWait {
    Nanos at;
    Display screen;
  };
  std::vector<KeyWait> key_waits;
  bool escaped = false;

  bool Wait(Nanos until, WaitReason reason) override {
    if (!escaped && reason == WaitReason::Tick && state && state->GameRunning == 1) {
      escaped = true;
      PressAt(Now(), keys::Esc);
      after_escape();
    }
    if (reason == WaitReason::Key && display) key_waits.push_back({Now(), *display});
    return HeadlessHost::Wait(until, reason);
  }
};

struct RunRig {
  RunHost host;
  Machine machine{host};
  SharedState state{machine};
  RunRig() {
    host.display = &machine.display();
    host.state = &state;
  }
};

// The texts of manual.dat, read as the viewer reads them.
std::vector<std::string> ManualTexts() {
  HeadlessHost host;
  Machine m(host);
  std::vector<std::string> texts;
  m.OpenFile("manual.dat", FileMode::Read, 1);
  while (!m.AtEndOfFile(1)) {
    int16_t number = 0;
    std::string text;
    m.ReadItem(1, number);
    m.ReadItem(1, number);
    m.ReadItem(1, number);
    m.ReadItem(1, text);
    texts.push_back(text);
  }
  m.CloseFile(1);
  return texts;
}

std::string Padded(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

// Whether the screen shows the page's lines. Rows 1 and 2 of the first
// page may keep what the menu left beside the text, and the ships of the
// second page stand in columns 3 to 6: rows 3 to 24 from column 7 on tell.
bool ShowsManualPage(const Display& d, const std::vector<std::string>& texts, int page) {
  if (d.mode() != 13) return false;
  for (int row = 3; row <= 24; ++row) {
    const std::string& text = texts[24 * (page - 1) + row - 1];
    if (TextOnScreen(d, row, 7, 34) != Padded(text.size() > 6 ? text.substr(6) : "", 34))
      return false;
  }
  return true;
}

TEST(WholeRunTest, FromLoadingToTheClosingScreen) {
  GameDir dir;
  dir.Write("highscre.dat", BlankHighScores());
  const std::vector<std::string> manual = ManualTexts();
  ASSERT_EQ(manual.size() % 24, 0u);
  const int pages = static_cast<int>(manual.size() / 24);
  ASSERT_GE(pages, 2);

  RunRig rig;
  RunHost& host = rig.host;
  host.PressAt(4 * kSecond, keys::Space);  // skips the intro
  host.Press(keys::Enter);                 // play
  host.Press(keys::Space);                 // closes "You have 3 lives"
  host.after_escape = [&host, pages] {
    host.Type("Tester");
    host.Press(keys::Enter);
    host.Press(keys::Down);  // hall of fame
    host.Press(keys::Enter);
    host.Press(keys::Space);
    host.Press(keys::Down);  // manual
    host.Press(keys::Enter);
    for (int p = 0; p < pages; ++p) host.Press(keys::Space);
    host.Press(keys::Down);  // quit
    host.Press(keys::Enter);
    host.Press(keys::Space);  // after the credits
  };

  EXPECT_THROW(RunProgram(rig.state), ProgramEnd);
  EXPECT_TRUE(host.escaped);
  EXPECT_TRUE(host.ScriptDone());

  // The menu came straight after the key, long before the intro's four
  // tunes (about four seconds each) would have ended; the game ended with
  // its lives left.
  ASSERT_FALSE(host.key_waits.empty());
  EXPECT_EQ(host.key_waits.front().screen.mode(), 13);
  EXPECT_LT(host.key_waits.front().at, 6 * kSecond);
  EXPECT_EQ(rig.state.Lives, 3);
  EXPECT_EQ(rig.state.Score, 0);

  // The name went into the table and the file.
  EXPECT_EQ(rig.state.HighScores[1].Name, Padded("Tester", high_scores::kNameLength));
  EXPECT_EQ(dir.Read("highscre.dat"),
            HighScoreFile({"Tester", "", "", "", "", "", ""}, std::vector<int>(7, 0)));
  auto shows_table = [](const RunHost::KeyWait& w) {
    const Display& d = w.screen;
    return d.mode() == 13 && TextOnScreen(d, 21, 2, 29) == " Press any key to continue..." &&
           TextOnScreen(d, 6, 6, 20) == Padded("Tester", 20) && TextOnScreen(d, 6, 33, 3) == " 0 ";
  };
  EXPECT_TRUE(std::any_of(host.key_waits.begin(), host.key_waits.end(), shows_table));

  // Every page of the manual was on the screen.
  for (int page = 1; page <= pages; ++page)
    EXPECT_TRUE(std::any_of(
        host.key_waits.begin(), host.key_waits.end(),
        [&](const RunHost::KeyWait& w) { return ShowsManualPage(w.screen, manual, page); }))
        << "page " << page;

  // The closing screen reports the time played.
  const Display& d = rig.machine.display();
  EXPECT_EQ(d.mode(), 0);
  std::string report;
  for (int c = 10; c <= 80; ++c) report += static_cast<char>(d.Cell(5, c).character);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      report, m,
      std::regex("^ You have played Orvantis for (\\d+) minute\\(s\\) and (\\d+) second\\(s\\) ")))
      << report;
  const int played = std::stoi(m[1]) * 60 + std::stoi(m[2]);
  const double elapsed = static_cast<double>(rig.machine.clock()) / kSecond;
  EXPECT_NEAR(played, elapsed, 1.0);
  EXPECT_GT(played, 20);  // the credits alone fade for about 22 seconds
}

TEST(WholeRunTest, AManualThatEndsInsideAPageEndsOnTheErrorScreen) {
  GameDir dir;
  std::string manual;
  for (int n = 1; n <= 30; ++n) manual += "1," + std::to_string(n) + ",7,\"Line\"\r\n";
  dir.Write("manual.dat", manual);

  RunRig rig;
  RunHost& host = rig.host;
  host.PressAt(4 * kSecond, keys::Space);  // skips the intro
  host.Press(keys::Up);                    // the manual, from below
  host.Press(keys::Up);
  host.Press(keys::Enter);
  host.Press(keys::Space);  // the first page; the second runs out of lines

  EXPECT_THROW(RunProgram(rig.state), ProgramEnd);
  EXPECT_TRUE(host.ScriptDone());
  const Display& d = rig.machine.display();
  EXPECT_EQ(d.mode(), 0);
  std::string line;
  for (int c = 1; c <= 32; ++c) line += static_cast<char>(d.Cell(2, c).character);
  EXPECT_EQ(line, " Regular error: Error number 62 ");
}

// Bytes that this process has read from files so far, as Linux counts them.
uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// A data file of gigabytes (here a sparse file of NUL bytes: one item
// without an end) is read no further than the machine reads any file, and
// the run ends on the error screen with what the reader meets there: the
// end, 62. A recording notes the part read, by its size and hash.
TEST(WholeRunTest, AHugeDataFileIsReadOnlyInPartAndEndsOnTheErrorScreen) {
  for (bool recorded : {false, true}) {
    SCOPED_TRACE(recorded ? "recorded" : "live");
    GameDir dir;
    std::filesystem::resize_file("highscre.dat", 0);
    std::filesystem::resize_file("highscre.dat", uint64_t{8} << 30);
    const uint64_t read_before = BytesReadSoFar();
    HeadlessHost host;
    std::optional<Recorder> recorder;
    if (recorded) recorder.emplace("run.rec");
    Machine machine(host, recorder ? &*recorder : nullptr);
    SharedState state(machine);
    EXPECT_THROW(RunProgram(state), ProgramEnd);
    EXPECT_LT(BytesReadSoFar() - read_before, uint64_t{8} << 20);
    const Display& d = machine.display();
    EXPECT_EQ(d.mode(), 0);
    std::string line;
    for (int c = 1; c <= 32; ++c) line += static_cast<char>(d.Cell(2, c).character);
    EXPECT_EQ(line, " Regular error: Error number 62 ");
    if (recorded) {
      const FileDigest part = DigestOf(std::string(kFileReadLimit, '\0'));
      EXPECT_NE(dir.Read("run.rec").find("\nread highscre.dat " + std::to_string(part.size) + " "),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace orv
