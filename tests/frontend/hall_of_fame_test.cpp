// The hall of fame: entering a score after a game, the table on the screen,
// the file it is saved in, and showing it from the menu.

#include "frontend/high_score_file.h"
#include "tests/frontend/fixture.h"

namespace orv {
namespace {

using namespace orv::frontend_testing;

// Listed in table order with scores falling in steps of 100, so a test can pick a score above,
// between, equal to or below these entries.
const char* const kOldNames[7] = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay", "Gus"};
const int kOldScores[7] = {700, 600, 500, 400, 300, 200, 100};

// The table holds names at full field width, so a typed or listed name compares equal only after
// filling up with blanks; a longer one would be cut.
std::string Padded(const std::string& name) {
  std::string s = name;
  s.resize(high_scores::kNameLength, ' ');
  return s;
}

// Each rig enters graphics mode before a test draws, since the hall of fame is drawn over the
// screen the menu leaves.
struct HallRig : Rig {
  HallRig() { GraphicsScreen(machine); }
  // The arrays count from 0 and the table from 1. As parameters they are plain pointers, so the
  // compiler does not check that a caller passes seven entries.
  void FillTable(const char* const names[high_scores::kEntries],
                 const int scores[high_scores::kEntries]) {
    for (int i = 1; i <= high_scores::kEntries; ++i) {
      state.HighScores[i].Name = Padded(names[i - 1]);
      state.HighScores[i].Score = static_cast<int16_t>(scores[i - 1]);
    }
  }
  std::vector<std::pair<std::string, int>> Table() const {
    std::vector<std::pair<std::string, int>> table;
    for (int i = 1; i <= high_scores::kEntries; ++i)
      table.push_back({state.HighScores[i].Name, state.HighScores[i].Score});
    return table;
  }
};

// highscre.dat as the loading stage reads it: squared character codes and
// a score for each entry.
std::vector<std::pair<std::string, int>> ReadBack(Machine& m) {
  std::vector<std::pair<std::string, int>> table;
  m.OpenFile(high_scores::kFileName, FileMode::Read, 1);
  for (int i = 1; i <= high_scores::kEntries; ++i) {
    std::string name;
    for (int j = 0; j < high_scores::kNameLength; ++j) {
      int16_t v = 0;
      m.ReadItem(1, v);
      // A character is stored as the square of its code: 4225 is 65 squared and comes back as "A".
      name += static_cast<char>(high_scores::CharacterCode(v));
    }
    int16_t score = 0;
    m.ReadItem(1, score);
    table.push_back({name, score});
  }
  // Nothing may follow the seventh score, so a file with surplus items fails here even when its
  // entries are right.
  EXPECT_TRUE(m.AtEndOfFile(1));
  m.CloseFile(1);
  return table;
}

TEST(HallOfFameTest, CheckEntersTheScoreInItsPlaceAndSavesTheTable) {
  struct Case {
    const char* what;
    int score;
    int place;  // the new entry's place; the others move down below it
  };
  // An equal score goes above the old one: 500 takes place 3 and the old entry 3 moves to place 4.
  // A score of 100 takes place 7 and pushes out the old holder.
  const Case cases[] = {
      {"a new best", 800, 1},
      {"equal to entry 3", 500, 3},
      {"between entries 6 and 7", 150, 7},
      {"equal to entry 7", 100, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    HallRig rig;
    rig.FillTable(kOldNames, kOldScores);
    rig.state.Score = static_cast<int16_t>(c.score);
    // The keys must be scripted before the call, because it does not return until the name is
    // entered.
    rig.host.Type("Zed");
    rig.host.Press(keys::Enter);
    HallOfFame(rig.state, "Check");
    EXPECT_TRUE(rig.host.ScriptDone());

    std::vector<std::pair<std::string, int>> expected;
    for (int i = 1; i < c.place; ++i) expected.push_back({Padded(kOldNames[i - 1]), kOldScores[i - 1]});
    expected.push_back({Padded("Zed"), c.score});
    // The old entries from the new place on move down by one and the old seventh drops out. For
    // place 7 this loop adds nothing; for place 1 the loop above adds nothing.
    for (int i = c.place; i < 7; ++i) expected.push_back({Padded(kOldNames[i - 1]), kOldScores[i - 1]});
    EXPECT_EQ(rig.Table(), expected);
    EXPECT_EQ(ReadBack(rig.machine), expected);

    // The name was typed on the new entry's row, over the field of dots.
    const Display& d = rig.machine.display();
    const int row = 2 * c.place + 4;
    // The screen keeps the dots that were not typed over, 3 letters and 17 dots, while the table
    // holds blanks there.
    EXPECT_EQ(TextOnScreen(d, row, 6, 20), "Zed" + std::string(17, '.'));
    EXPECT_EQ(TextColourAt(d, row, 6), 14);
    EXPECT_EQ(TextOnScreen(d, 21, 2, 24), " Please enter your name ");
    EXPECT_EQ(TextOnScreen(d, 3, 2, 13), " Hall of Fame");
    EXPECT_EQ(d.text_foreground(), 14);
  }
}

TEST(HallOfFameTest, CheckBelowAllSevenDoesNothing) {
  TempDir dir;
  HallRig rig;
  rig.FillTable(kOldNames, kOldScores);
  // Filling the screen with one colour makes even a small stray drawing show up in the comparison.
  rig.machine.FillBox(0, 0, 319, 199, 9);
  const Screen before = rig.machine.display().pixels();
  const Nanos clock_before = rig.machine.clock();
  rig.state.Score = 99;
  rig.host.Press(keys::Char('x'));  // must not be taken

  HallOfFame(rig.state, "Check");
  EXPECT_TRUE(rig.machine.display().pixels() == before);
  EXPECT_EQ(rig.machine.clock(), clock_before);
  // The scripted key is still waiting, which shows that no name was asked for.
  EXPECT_FALSE(rig.host.ScriptDone());
  EXPECT_TRUE(dir.Names().empty());
  EXPECT_EQ(rig.Table()[6], std::make_pair(Padded("Gus"), 100));
}

TEST(HallOfFameTest, TheFileHoldsTheNumbersAndNothingElse) {
  TempDir dir;
  HallRig rig;  // seven blank names with score 0
  rig.state.Score = 250;
  rig.host.Type("ACE");
  rig.host.Press(keys::Enter);
  HallOfFame(rig.state, "Check");

  // The squares of 65, 67 and 69, for "ACE"; the 17 blanks that fill the name to 20 are 32
  // squared, 1024.
  std::vector<int> numbers = {4225, 4489, 4761};
  numbers.insert(numbers.end(), 17, 1024);
  numbers.push_back(250);
  for (int i = 2; i <= 7; ++i) {
    numbers.insert(numbers.end(), 20, 1024);
    numbers.push_back(0);
  }
  // Seven entries of 20 characters and one score: 7 * 21 = 147.
  ASSERT_EQ(numbers.size(), 147u);
  const std::string file = dir.Read("highscre.dat");
  EXPECT_EQ(file, WrittenNumbers(numbers));
  EXPECT_EQ(file.find_first_of("\r\n"), std::string::npos);
  // Two blanks part the numbers, one closing a number and one in the sign position of the next.
  // Three numbers of 6 characters and the next sign position make 19.
  EXPECT_EQ(file.substr(0, 19), " 4225  4489  4761  ");
  EXPECT_EQ(ReadBack(rig.machine)[0], std::make_pair("ACE" + std::string(17, ' '), 250));
}

TEST(HallOfFameTest, EveryCharacterATypedNameMayHoldSurvivesTheFile) {
  TempDir dir;
  HallRig rig;
  std::string names[7];
  // The 140 characters run through codes 32 to 171, each once; the highest square, 29241, still
  // fits 16 bits.
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 20; ++j) names[i] += static_cast<char>(32 + (i * 20 + j) % 144);
  for (int i = 1; i <= 7; ++i) {
    rig.state.HighScores[i].Name = names[i - 1];
    // The scores include the lowest 16-bit value, and saving directly avoids having to type the
    // names.
    rig.state.HighScores[i].Score = static_cast<int16_t>(i == 7 ? -32768 : 32767 - i);
  }
  SaveHighScores(rig.state);
  const auto table = ReadBack(rig.machine);
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(table[i - 1].first, names[i - 1]);
    EXPECT_EQ(table[i - 1].second, rig.state.HighScores[i].Score);
  }
}

TEST(HallOfFameTest, ScoresStandRightAlignedWithTheLastDigitInColumn34) {
  const char* const names[7] = {"Five", "Fifty", "Five hundred", "Minus", "", "", ""};
  const int scores[7] = {5, 50, 500, -7, 32767, 0, -32768};
  const char* const shown[7] = {"    5 ", "   50 ", "  500 ", "   -7 ", "32767 ", "    0 ", "-32768 "};
  TempDir dir;
  HallRig rig;
  rig.FillTable(names, scores);
  // With no key scripted, the routine stops at its wait and leaves the table on the screen to be
  // read.
  EXPECT_FALSE(RunUntilKeysRunOut([&] { HallOfFame(rig.state, "Show"); }));

  const Display& d = rig.machine.display();
  for (int i = 1; i <= 7; ++i) {
    SCOPED_TRACE(i);
    const int row = 2 * i + 4;
    const std::string score = shown[i - 1];
    // The text ends in column 35 with its blank, so the start depends on its length: "-32768 " has
    // 7 characters and starts in column 29, "    5 " has 6 and starts in column 30.
    EXPECT_EQ(TextOnScreen(d, row, 36 - static_cast<int>(score.size()), static_cast<int>(score.size())),
              score);
    EXPECT_EQ(TextOnScreen(d, row, 6, 20), Padded(names[i - 1]));
    EXPECT_EQ(TextColourAt(d, row, 34), 3);
  }
}

TEST(HallOfFameTest, ShowWaitsForAKeyThenSoundsAndWipes) {
  TempDir dir;
  // This rig stops before the wipe; its screen is wiped separately below to give the picture the
  // second rig must match.
  HallRig waiting;
  waiting.FillTable(kOldNames, kOldScores);
  EXPECT_FALSE(RunUntilKeysRunOut([&] { HallOfFame(waiting.state, "Show"); }));
  const Display& shown = waiting.machine.display();
  EXPECT_EQ(TextOnScreen(shown, 21, 2, 33), " Press any key to continue...    ");
  EXPECT_EQ(TextOnScreen(shown, 6, 6, 20), Padded("Ann"));
  EXPECT_TRUE(Tones(waiting.machine).empty());
  EXPECT_TRUE(dir.Names().empty());

  HallRig rig;
  rig.FillTable(kOldNames, kOldScores);
  rig.host.Press(keys::Char('x'));
  HallOfFame(rig.state, "Show");
  EXPECT_EQ(Tones(rig.machine), std::vector<double>{kMenuReturnTone});
  EXPECT_EQ(rig.machine.display().text_foreground(), 7);
  // The table is wiped as the circle wipe wipes it.
  ScreenEffect(waiting.state, "Circle1", 0);
  EXPECT_TRUE(rig.machine.display().pixels() == waiting.machine.display().pixels());
  // Equal pixels alone would also hold if neither screen had been wiped, so the title's place is
  // checked to be blank.
  EXPECT_EQ(TextOnScreen(rig.machine.display(), 3, 2, 13), std::string(13, ' '));
}

TEST(HallOfFameTest, TheTableIsOnARedDiscBrightestAtItsRim) {
  HallRig rig;
  ShowTable(rig.state);
  const Display& d = rig.machine.display();
  // The circle of radius r has colour r + 55 (row 13 holds no text).
  for (int r : {1, 2, 50, 130, 159}) {
    EXPECT_EQ(d.Pixel(160 + r, 100), r + 55) << r;
    EXPECT_EQ(d.Pixel(160 - r, 100), r + 55) << r;
  }
  // The entry rows are black bars from column 5 to column 34.
  EXPECT_EQ(d.Pixel(8 * 4, 8 * 5 + 3), 0);
  // The last pixel of column 34 in row 18, the row of entry 7 (2 * 7 + 4).
  EXPECT_EQ(d.Pixel(8 * 34 - 1, 8 * 17 + 3), 0);
  EXPECT_NE(d.Pixel(8 * 35, 8 * 17 + 3), 0);  // column 36, past the score's blank
}

TEST(HallOfFameTest, AnUnknownKindEndsOnTheErrorScreen) {
  // The kind must match exactly: a small first letter or a trailing blank already makes it
  // unknown.
  for (const char* kind : {"check", "Show ", "", "Case else"}) {
    SCOPED_TRACE(kind);
    TempDir dir;
    HallRig rig;
    EXPECT_THROW(HallOfFame(rig.state, kind), ProgramEnd);
    // The rig outlives the exception, so the error screen can still be read after the program has
    // ended.
    EXPECT_EQ(TextScreenAt(rig.machine.display(), 2, 1, 31), " KORB Error: Too extreme value!");
    EXPECT_TRUE(dir.Names().empty());
  }
}

}  // namespace
}  // namespace orv
