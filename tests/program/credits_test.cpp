// The closing credits: fading lines, the closing text and the time played.


#include "tests/program/fixture.h"

namespace orv {
namespace {

using namespace orv::testing;

bool IsCyan(const PaletteEntry& p) { return p.red == 0 && p.green == 63 && p.blue == 63; }
bool IsBlack(const PaletteEntry& p) { return p.red == 0 && p.green == 0 && p.blue == 0; }

int PixelsOfColour(const Display& d, int colour) {
  int n = 0;
  for (uint8_t p : d.pixels()) n += p == colour;
  return n;
}

class RollCreditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteAllResources(dir);
    GraphicsScreen(rig.machine);
  }
  TempDir dir;
  Rig rig;
};

TEST_F(RollCreditsTest, RecordsWithEmptyTextCountButShowNothing) {
  std::vector<Record> records(24, {3, 1, 0, ""});
  records[0] = {3, 1, 0, "First"};
  records[4] = {5, 7, 0, "Fifth"};
  records[23] = {1, 20, 0, "Last"};
  dir.Write("credits.dat", RecordFile(records));
  rig.host.Press(keys::Space);  // for the wait after the last line
  RollCredits(rig.state);
  EXPECT_TRUE(rig.host.ScriptDone());

  const Display& d = rig.machine.display();
  for (int n = 1; n <= 24; ++n) {
    bool shown = n == 1 || n == 5 || n == 24;
    EXPECT_EQ(IsCyan(d.palette()[n + 15]), shown) << "record " << n;
    EXPECT_EQ(IsBlack(d.palette()[n + 15]), !shown) << "record " << n;
    EXPECT_EQ(PixelsOfColour(d, n + 15) > 0, shown) << "record " << n;
  }
  // Record 5 stands at row 7, column 5: its first glyph lies in that cell.
  int in_cell = 0;
  for (int y = 48; y < 56; ++y)
    for (int x = 32; x < 40; ++x) in_cell += d.Pixel(x, y) == 20;
  EXPECT_GT(in_cell, 0);
}

TEST_F(RollCreditsTest, KeyDuringAFadeSkipsTheRestAndTheWait) {
  // Clearing and blackening take about 0.35 s and each fade about 0.9 s:
  // at 1.7 s the second line is fading in.
  rig.host.PressAt(rig.host.Now() + 1700 * kMillisecond, keys::Char('q'));
  RollCredits(rig.state);  // with no key left, a wait for one would fail
  const Display& d = rig.machine.display();
  EXPECT_TRUE(IsCyan(d.palette()[16]));
  EXPECT_GT(d.palette()[17].green, 0);
  EXPECT_LT(d.palette()[17].green, 63);
  EXPECT_TRUE(IsBlack(d.palette()[18]));
  EXPECT_EQ(PixelsOfColour(d, 18), 0);  // the third line was never printed
  EXPECT_EQ(rig.machine.ReadKey(), "");  // the key was consumed
  // The file is closed: channel 1 is free again.
  rig.machine.OpenFile("fwrem.dat", FileMode::Read, 1);
}

// ---- The time played ----

// The clock reading after ShowPlayTime on a fresh machine: within a tick
// of the routine's own reading, since the same run always takes as long.
float ReadingAfterShowPlayTime() {
  TempDir dir;
  WriteAllResources(dir);
  Rig rig;
  ShowPlayTime(rig.state);
  return rig.machine.Timer();
}

std::string PlayTimeLine(int minutes, int seconds) {
  return " You have played Orvantis for " + std::to_string(minutes) + " minute(s) and " +
         std::to_string(seconds) + " second(s) ";
}

TEST(ShowPlayTimeTest, PrintsTheRoundedMinutesAndSeconds) {
  struct Case {
    float elapsed;
    int minutes, seconds;
  };
  // Each lies more than a tick away from the nearest half second.
  const Case cases[] = {{59.4f, 0, 59}, {59.6f, 1, 0}, {61.2f, 1, 1}, {61.6f, 1, 2}, {205, 3, 25}};
  const float reading = ReadingAfterShowPlayTime();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    TempDir dir;
    WriteAllResources(dir);
    Rig rig;
    rig.state.StartTime = reading - c.elapsed;
    ShowPlayTime(rig.state);

    const Display& d = rig.machine.display();
    std::string line = PlayTimeLine(c.minutes, c.seconds);
    EXPECT_EQ(TextAt(d, 5, 10, static_cast<int>(line.size())), line);
    for (int column = 10; column < 10 + static_cast<int>(line.size()); ++column)
      EXPECT_EQ(d.Cell(5, column).attribute & 0x0F, 12) << column;
  }
}

TEST(ShowPlayTimeTest, ShowsTheClosingTextInItsColours) {
  TempDir dir;
  WriteAllResources(dir);
  dir.Write("fwrem.dat", RecordFile({{1, 1, 15, "Top"}, {70, 20, 20, "blinks"}, {2, 12, 3, "X"}}));
  Rig rig;
  ShowPlayTime(rig.state);
  const Display& d = rig.machine.display();
  EXPECT_EQ(d.mode(), 0);
  EXPECT_EQ(TextAt(d, 1, 1, 4), "Top ");
  EXPECT_EQ(d.Cell(1, 1).attribute, 0x0F);
  EXPECT_EQ(TextAt(d, 20, 70, 6), "blinks");
  EXPECT_EQ(d.Cell(20, 70).attribute, 0x84);  // colour 20: 4, blinking
  EXPECT_EQ(TextAt(d, 12, 2, 1), "X");
  EXPECT_EQ(d.Cell(12, 2).attribute, 0x03);
}

TEST(CreditsTest, ARunThatPassesMidnightReportsTheTimePlayed) {
  TempDir dir;
  WriteAllResources(dir);
  Rig rig(86400.0 - 60);  // a minute before midnight
  GraphicsScreen(rig.machine);
  rig.state.StartTime = rig.machine.Timer();
  rig.host.PressAt(125 * kSecond, keys::Space);  // ends the wait after the credits
  EXPECT_THROW(Credits(rig.state), ProgramEnd);
  const Display& d = rig.machine.display();
  std::string line = PlayTimeLine(2, 5);
  EXPECT_EQ(TextAt(d, 5, 10, static_cast<int>(line.size())), line);
  EXPECT_EQ(d.cursor_row(), 23);
  EXPECT_EQ(d.text_foreground(), 7);
  EXPECT_EQ(d.text_background(), 0);
}

struct CreditsFailure {
  const char* name;
  const char* file;
  std::string contents;  // empty: the file is missing
  int error_number;
};

class CreditsFailureTest : public ::testing::TestWithParam<CreditsFailure> {};

TEST_P(CreditsFailureTest, EndsWithItsErrorNumber) {
  const CreditsFailure& c = GetParam();
  TempDir dir;
  WriteAllResources(dir);
  if (c.contents.empty()) dir.Remove(c.file);
  else dir.Write(c.file, c.contents);
  Rig rig;
  GraphicsScreen(rig.machine);
  rig.host.Press(keys::Space);
  EXPECT_EQ(ErrorOf([&] {
              try {
                Credits(rig.state);
              } catch (const ProgramEnd&) {
              }
            }),
            c.error_number);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CreditsFailureTest,
    ::testing::Values(
        CreditsFailure{"CreditsMissing", "credits.dat", "", 53},
        CreditsFailure{"CreditsShort", "credits.dat",
                       RecordFile(std::vector<Record>(23, {3, 1, 0, ""})), 62},
        CreditsFailure{"CreditsRowBelowScreen", "credits.dat", RecordFile({{3, 26, 0, "x"}}), 5},
        CreditsFailure{"CreditsColumnZero", "credits.dat", RecordFile({{0, 3, 0, "x"}}), 5},
        CreditsFailure{"CreditsColumnOverflow", "credits.dat", RecordFile({{40000, 3, 0, "x"}}), 6},
        CreditsFailure{"ClosingTextMissing", "fwrem.dat", "", 53},
        CreditsFailure{"ClosingTextEmpty", "fwrem.dat", "\x1A", 62},
        CreditsFailure{"ClosingTextColour32", "fwrem.dat", RecordFile({{1, 1, 32, "x"}}), 5},
        CreditsFailure{"ClosingTextColumn81", "fwrem.dat", RecordFile({{81, 1, 7, "x"}}), 5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv
