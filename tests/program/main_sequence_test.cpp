// The shared arrays and the main sequence of the four stages.

#include "tests/program/fixture.h"

namespace orv {
namespace {

using namespace orv::testing;

// Checks the shared state as it is before any stage has run, then runs the whole program without a
// screen or keyboard. Each run starts from a full set of small data files in a temporary
// directory, with the keys for menu and credits given in advance. RunProgram leaves by throwing
// ProgramEnd both after the credits and after the error screen, so the tests tell the two endings
// apart by reading the text screen. The error cases replace or remove one file before the run
// starts.
template <typename T>
void ExpectZeroFilled(const IndexedArray<T>& a, int first, int last, const char* name) {
  EXPECT_EQ(a.First(), first) << name;
  EXPECT_EQ(a.Last(), last) << name;
  // A failed ASSERT leaves only this helper, so the caller still goes on to check its next array.
  for (int i = first; i <= last; ++i) ASSERT_EQ(a[i], T{}) << name << " element " << i;
}

TEST(SharedStateTest, ArraysExistZeroFilledWithTheirRanges) {
  Rig rig;
  SharedState& s = rig.state;
  struct Words {
    const char* name;
    const IndexedArray<int16_t>& array;
    int first, last;
  };
  // The picture ranges follow one another without gaps because an element's number is also its
  // item number in the data file: 0 to 16937 for menufont.ary, 0 to 623 for ships.ary.
  const Words words[] = {
      {"MenuMarkImage 1", s.MenuMarkImage[0], 0, 2431},
      {"MenuMarkImage 2", s.MenuMarkImage[1], 2432, 4171},
      {"MenuMarkImage 3", s.MenuMarkImage[2], 4172, 5885},
      {"MenuMarkImage 4", s.MenuMarkImage[3], 5886, 8187},
      {"MenuItemImage 1", s.MenuItemImage[0], 8188, 10709},
      {"MenuItemImage 2", s.MenuItemImage[1], 10710, 12528},
      {"MenuItemImage 3", s.MenuItemImage[2], 12529, 14428},
      {"MenuItemImage 4", s.MenuItemImage[3], 14429, 16937},
      {"BlastOffsetY", s.BlastOffsetY, 0, 2},
      {"PlayerImage", s.PlayerImage, 0, 153},
      {"Enemy1Image", s.Enemy1Image, 154, 388},
      {"Enemy2Image", s.Enemy2Image, 389, 623},
      {"ScratchImage", s.ScratchImage, 1, 1},
      {"Enemy1Strips", s.Enemy1Strips, 72, 3077},
      {"Enemy2Strips", s.Enemy2Strips, 72, 3077},
      {"ShipHit", s.ShipHit, 0, 2},
      {"ShotActive", s.ShotActive, 0, 2},
      {"ShipY", s.ShipY, 0, 2},
      {"ShipX", s.ShipX, 0, 2},
      {"ShotY", s.ShotY, 0, 2},
      {"ShotX", s.ShotX, 0, 2},
      {"BlastOffsetX", s.BlastOffsetX, 0, 2},
  };
  for (const Words& w : words) ExpectZeroFilled(w.array, w.first, w.last, w.name);
  ExpectZeroFilled(s.EnemyStepTime, 1, 2, "EnemyStepTime");
  EXPECT_EQ(s.HighScores.First(), 1);
  EXPECT_EQ(s.HighScores.Last(), 7);
  for (int p = 1; p <= 7; ++p) {
    EXPECT_EQ(s.HighScores[p].Score, 0);
    EXPECT_EQ(s.HighScores[p].Name.size(), 20u);
  }
  EXPECT_EQ(s.StartTime, 0.0f);
  EXPECT_TRUE(s.EnteredText.empty());
}

// Keys for the whole run: the intro plays to its end, the menu is left
// (Up selects the quit entry, Enter chooses it), the credits wait for a key.
void ScriptWholeRun(HeadlessHost& host) {
  host.Press(keys::Up);
  host.Press(keys::Enter);
  host.Press(keys::Space);
}

TEST(MainSequenceTest, RunsTheStagesInOrderAndEndsAfterTheCredits) {
  TempDir dir;
  WriteAllResources(dir);
  Rig rig;
  ScriptWholeRun(rig.host);
  EXPECT_THROW(RunProgram(rig.state), ProgramEnd);

  // Loading ran first (its start time and tables are there), the credits last.
  EXPECT_NEAR(rig.state.StartTime, 12 * 3600.0f, 0.1f);
  // The array starts with the single element 1, so an upper bound of 4120 shows that the loading
  // stage resized it.
  EXPECT_EQ(rig.state.ScratchImage.Last(), 4120);
  const Display& d = rig.machine.display();
  EXPECT_EQ(d.mode(), 0);
  EXPECT_EQ(TextAt(d, 1, 1, 18), "Thanks for playing");
  EXPECT_EQ(TextAt(d, 5, 10, 29), " You have played Orvantis for");
  EXPECT_EQ(d.cursor_row(), 23);
}

struct LaterError {
  const char* name;
  const char* file;
  std::string contents;  // empty: the file is missing
  int error_number;
};

class LaterStageErrorTest : public ::testing::TestWithParam<LaterError> {};

TEST_P(LaterStageErrorTest, EndsOnTheErrorScreenWithItsNumber) {
  const LaterError& c = GetParam();
  TempDir dir;
  WriteAllResources(dir);
  // Since empty contents stand for a missing file, a file that exists but holds nothing cannot be
  // a case here.
  if (c.contents.empty()) dir.Remove(c.file);
  else dir.Write(c.file, c.contents);
  Rig rig;
  ScriptWholeRun(rig.host);
  EXPECT_THROW(RunProgram(rig.state), ProgramEnd);
  EXPECT_EQ(rig.machine.display().mode(), 0);
  // Both strings are 40 characters long, padded with blanks, so leftovers behind the message would
  // fail the test too.
  EXPECT_EQ(ErrorLine(rig.machine.display()), RegularErrorLine(c.error_number));
}

// CreditsRowBelowScreen has a single record and still gives 5, not 62, so a record is shown before
// the next one is read. Of the two bad colours, 99999 is too large for a 16-bit integer and gives
// 6, while 32 fits but is refused as a colour and gives 5.
INSTANTIATE_TEST_SUITE_P(
    Stages, LaterStageErrorTest,
    ::testing::Values(
        LaterError{"IntroPictureMissing", "presents.gra", "", 53},
        LaterError{"IntroPictureShort", "orvantis.gra",
                   screen_file::Header(0, screen_file::kWholeScreen) + "short", 54},
        LaterError{"CreditsMissing", "credits.dat", "", 53},
        LaterError{"CreditsShort", "credits.dat",
                   RecordFile(std::vector<Record>(23, {3, 1, 0, ""})), 62},
        LaterError{"CreditsRowBelowScreen", "credits.dat",
                   RecordFile({{3, 26, 0, "below the screen"}}), 5},
        LaterError{"ClosingTextOverflow", "fwrem.dat", RecordFile({{1, 1, 99999, "colour"}}), 6},
        LaterError{"ClosingTextColour32", "fwrem.dat", RecordFile({{1, 1, 32, "colour"}}), 5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv
