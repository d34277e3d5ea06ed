// The loading stage: the progress bar, the red ramp, the resource files in
// their order, and the key slots.

#include "tests/program/fixture.h"

namespace orv {
namespace {

using namespace orv::testing;

// Runs the loading stage on small data files and checks what it leaves behind: the screen, the
// palette, the shared arrays and the key bindings. A test first writes or removes files in its
// temporary directory, then calls LoadResources, then reads the results from the rig's machine and
// state. Broken files are expected to end the stage with an error number, at the file where the
// reading stopped. The key tests go on after loading: they script a key press slightly in the
// future and let the machine's clock run past it.
constexpr int kBarFrame = 1, kBarBack = 8, kBarFill = 7;

// Runs the machine on for `seconds` of its clock, taking in the keys.
void RunFor(Machine& m, float seconds) {
  float start = m.Timer();
  // The body is empty because asking for the time is itself what moves the machine on; without
  // these calls a scripted key would not arrive.
  while (m.Timer() - start < seconds) {
  }
}

// ---- The progress bar ----

void ExpectFrame(const Display& d) {
  // The frame spans columns 65 to 256, the same 192 columns as the loading picture above it.
  for (int x = 65; x <= 256; ++x) {
    EXPECT_EQ(d.Pixel(x, 139), kBarFrame) << x;
    EXPECT_EQ(d.Pixel(x, 151), kBarFrame) << x;
  }
  for (int y = 139; y <= 151; ++y) {
    EXPECT_EQ(d.Pixel(65, y), kBarFrame) << y;
    EXPECT_EQ(d.Pixel(256, y), kBarFrame) << y;
  }
}

// Columns 66 to 255 of the bar's inside, filled or not.
void ExpectFilled(const Display& d, int first, int last) {
  // A range with first above last, such as 0 to -1, matches no column and so expects an empty bar.
  for (int x = 66; x <= 255; ++x)
    for (int y = 140; y <= 150; ++y)
      ASSERT_EQ(d.Pixel(x, y), x >= first && x <= last ? kBarFill : kBarBack)
          << "column " << x << " row " << y;
}

TEST(ShowProgressTest, FirstCallDrawsTheEmptyFrame) {
  Rig rig;
  GraphicsScreen(rig.machine);
  ShowProgress(rig.state, -1, -1);
  ExpectFrame(rig.machine.display());
  ExpectFilled(rig.machine.display(), 0, -1);
}

TEST(ShowProgressTest, FillsTheColumnsOfItsRange) {
  struct Case {
    float from, to;
    int first, last;
  };
  // The calls of the loading stage at its ends, and their columns.
  const Case cases[] = {
      {0.2f, 0.2f, 66, 66},    {0.6f, 0.6f, 67, 67},    {40, 40, 142, 142},
      {41, 50, 143, 160},      {49, 50, 159, 160},      {94, 95, 244, 246},
      {99, 100, 253, 255},     {50, 41, 0, -1},  // an empty range draws nothing
  };
  // The inside has 190 columns for 100 percent, about 1.9 each, so steps are uneven: from 40 to 41
  // the column goes from 142 to 143, from 94 to 95 it goes from 244 to 246.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ShowProgress(" << c.from << ", " << c.to << ")");
    // A new rig for each case keeps columns filled by an earlier case from being counted in this
    // one.
    Rig rig;
    GraphicsScreen(rig.machine);
    ShowProgress(rig.state, -1, -1);
    ShowProgress(rig.state, c.from, c.to);
    ExpectFrame(rig.machine.display());  // never column 65 or 256
    ExpectFilled(rig.machine.display(), c.first, c.last);
  }
}

// ---- The whole stage ----

class LoadResourcesTest : public ::testing::Test {
 protected:
  // Loading is left to each test, so that it can replace a file of the full set first.
  void SetUp() override { WriteAllResources(dir); }
  void Load() { LoadResources(rig.state); }
  TempDir dir;
  Rig rig;
};

TEST_F(LoadResourcesTest, LeavesTheLoadingScreenWithAFullBar) {
  Load();
  const Display& d = rig.machine.display();
  EXPECT_EQ(d.mode(), 13);
  ExpectFrame(d);
  ExpectFilled(d, 66, 255);
  // The picture at (65, 80); its bytes count up from 4 in the fixture.
  for (int y = 0; y < 44; ++y)
    for (int x = 0; x < 192; ++x)
      ASSERT_EQ(d.Pixel(65 + x, 80 + y), (y * 192 + x + 4) % 256) << x << "," << y;
  // The pixels just left of and just above the picture's corner stay black, which catches a
  // picture drawn one off or too large at that corner.
  EXPECT_EQ(d.Pixel(64, 80), 0);
  EXPECT_EQ(d.Pixel(65, 79), 0);

  EXPECT_FALSE(d.cursor_visible());
  EXPECT_EQ(d.cursor_row(), 1);
  EXPECT_EQ(d.cursor_column(), 1);
  EXPECT_EQ(d.text_foreground(), 7);
  EXPECT_EQ(rig.state.ScratchImage.First(), 1);
  EXPECT_EQ(rig.state.ScratchImage.Last(), 4120);
  for (int i = 1; i <= 4120; ++i) ASSERT_EQ(rig.state.ScratchImage[i], 0) << i;
  EXPECT_TRUE(rig.state.ErrorTrapInstalled);
  // The time is in seconds since midnight, so 12 * 3600 = 43200 is noon.
  EXPECT_NEAR(rig.state.StartTime, 12 * 3600.0f, 0.06f);
  EXPECT_EQ(rig.machine.keyboard().flags(), 0);
}

TEST_F(LoadResourcesTest, WritesTheRedRamp) {
  Load();
  const auto& palette = rig.machine.display().palette();
  struct Entry {
    int index, red;
  };
  // i = 24, 56, ... give quotients just below the halves: 7.4999999, 17.4999997, ...
  const Entry entries[] = {{56, 0},  {57, 1},   {255, 62},  {79, 7},  {111, 17},
                           {143, 27}, {175, 37}, {207, 47}, {239, 57}, {80, 8}};
  // The reds fit i = index - 55 divided by 3.2 and rounded. Entry 57 has i = 2, 0.625, red 1;
  // entry 80 has i = 25, 7.8125, red 8. Entry 79 has i = 24, which would be exactly 7.5, but the
  // quotient falls just short and gives 7, not 8.
  for (const Entry& e : entries) {
    EXPECT_EQ(palette[e.index].red, e.red) << "entry " << e.index;
    EXPECT_EQ(palette[e.index].green, 0) << "entry " << e.index;
    EXPECT_EQ(palette[e.index].blue, 0) << "entry " << e.index;
  }
  // The ramp must leave the entries below 56 alone; the bar's own colours 1, 7 and 8 are among
  // them.
  for (int i = 0; i < 56; ++i) {
    EXPECT_EQ(palette[i].red, DefaultPalette()[i].red) << i;
    EXPECT_EQ(palette[i].green, DefaultPalette()[i].green) << i;
    EXPECT_EQ(palette[i].blue, DefaultPalette()[i].blue) << i;
  }
}

TEST_F(LoadResourcesTest, ElementNumbersLandInTheirArrays) {
  Load();
  SharedState& s = rig.state;
  struct Element {
    const ImageArray& array;
    int element;
    int (*item)(int);
  };
  const Element elements[] = {
      {s.MenuMarkImage[0], 0, MenuFontItem},       {s.MenuMarkImage[0], 2431, MenuFontItem},
      {s.MenuMarkImage[1], 2432, MenuFontItem},    {s.MenuMarkImage[1], 2433, MenuFontItem},
      {s.MenuMarkImage[3], 8187, MenuFontItem},    {s.MenuItemImage[0], 8188, MenuFontItem},
      {s.MenuItemImage[2], 14428, MenuFontItem},   {s.MenuItemImage[3], 14429, MenuFontItem},
      {s.MenuItemImage[3], 16937, MenuFontItem},   {s.PlayerImage, 0, ShipsItem},
      {s.PlayerImage, 153, ShipsItem},             {s.Enemy1Image, 154, ShipsItem},
      {s.Enemy1Image, 388, ShipsItem},             {s.Enemy2Image, 389, ShipsItem},
      {s.Enemy2Image, 623, ShipsItem},
  };
  // Most elements sit at the ends of their arrays, where a shifted range shows at once. In
  // ships.ary, element 153 holds 153 + 1000 = 1153, and element 154 begins the next picture with
  // its width, 31 * 8 = 248.
  for (const Element& e : elements) EXPECT_EQ(e.array[e.element], e.item(e.element)) << e.element;
}

TEST_F(LoadResourcesTest, ReadsTheHallOfFame) {
  dir.Write("highscre.dat", HighScoreFile({"ACE", "Zed", "", "", "", "", "last one"},
                                          {250, 200, 0, 0, 0, -5, 32767}));
  Load();
  // Names come back at their fixed length of 20, filled up with blanks: 3 letters and 17 blanks
  // here.
  EXPECT_EQ(rig.state.HighScores[1].Name, "ACE" + std::string(17, ' '));
  EXPECT_EQ(rig.state.HighScores[1].Score, 250);
  EXPECT_EQ(rig.state.HighScores[2].Name, "Zed" + std::string(17, ' '));
  EXPECT_EQ(rig.state.HighScores[6].Score, -5);
  EXPECT_EQ(rig.state.HighScores[7].Name, "last one" + std::string(12, ' '));
  EXPECT_EQ(rig.state.HighScores[7].Score, 32767);
}

TEST_F(LoadResourcesTest, NameCharactersAreRoundedSquareRoots) {
  // 65.5^2 = 4290.25 and 32.5^2 = 1056.25.
  std::vector<int> numbers = {4224, 4290, 4291, 1057};
  // The file holds 7 entries of 20 name characters and a score, 7 * 21 = 147 numbers. The filler
  // 1024 is 32 squared, a blank. The roots of the first four are about 64.99, 65.498, 65.506 and
  // 32.51, which round to 65, 65, 66 and 33: "AAB!".
  numbers.resize(147, 1024);
  dir.Write("highscre.dat", WrittenNumbers(numbers));
  Load();
  EXPECT_EQ(rig.state.HighScores[1].Name.substr(0, 4), "AAB!");
}

struct LoadFailure {
  const char* name;
  const char* file;
  std::string contents;      // empty: the file is missing
  const char* also_missing;  // a file that comes later in the reading order
  int error_number;
};

class LoadFailureTest : public ::testing::TestWithParam<LoadFailure> {};

TEST_P(LoadFailureTest, EndsWithItsErrorNumber) {
  const LoadFailure& c = GetParam();
  TempDir dir;
  WriteAllResources(dir);
  if (c.contents.empty()) dir.Remove(c.file);
  else dir.Write(c.file, c.contents);
  // Had the stage read on past the broken file, the missing later one would have given 53 instead
  // of the expected number.
  if (*c.also_missing) dir.Remove(c.also_missing);
  Rig rig;
  EXPECT_EQ(ErrorOf([&] { LoadResources(rig.state); }), c.error_number);
  // This holds even when loading.ary, the first file, is missing, so the trap has to be set before
  // any file is opened.
  EXPECT_TRUE(rig.state.ErrorTrapInstalled);
}

std::string HighScoresWith(int number) {
  std::vector<int> numbers(147, 1024);
  // Item 45 belongs to a name, not a score. A score may be negative, as -5 is in
  // ReadsTheHallOfFame, but -1 here has no square root and gives error 5.
  numbers[45] = number;
  return WrittenNumbers(numbers);
}

// The short files lack exactly one number: loading.ary needs 2 + 192 * 44 / 2 = 4226, the hall of
// fame 147, menufont.ary 16938. ShipsOverflow puts 32768, one above the 16-bit limit, in the very
// last item. SetupEmpty needs the end-of-file byte because empty contents would remove the file.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadFailureTest,
    ::testing::Values(
        LoadFailure{"LoadingMissing", "loading.ary", "", "", 53},
        LoadFailure{"LoadingShort", "loading.ary", NumberItems(4225, LoadingPictureItem), "", 62},
        // A broken hall of fame stops the load before menufont.ary is opened.
        LoadFailure{"HighScoresShort", "highscre.dat", WrittenNumbers(std::vector<int>(146, 1024)),
                    "menufont.ary", 62},
        LoadFailure{"HighScoresOverflow", "highscre.dat", HighScoresWith(40000), "menufont.ary", 6},
        LoadFailure{"HighScoresNegative", "highscre.dat", HighScoresWith(-1), "menufont.ary", 5},
        LoadFailure{"MenuFontShort", "menufont.ary", NumberItems(16937, [](int) { return 0; }),
                    "ships.ary", 62},
        LoadFailure{"ShipsOverflow", "ships.ary",
                    NumberItems(624, [](int k) { return k == 623 ? 32768 : 0; }), "setup.dat", 6},
        LoadFailure{"SetupMissing", "setup.dat", "", "", 53},
        LoadFailure{"SetupEmpty", "setup.dat", "\x1A", "", 62},  // byte 26 ends the file
        LoadFailure{"ArrowKeyFlags256", "setup.dat", "256", "", 5},
        LoadFailure{"ArrowKeyFlagsNegative", "setup.dat", "-1", "", 5}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The keys ----

struct KeyCase {
  const char* name;
  const char* setup;
  ScriptKey key;
  int slot;  // the slot whose handler runs; 0: none, the key reaches the buffer
};

class GameKeySlotTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(GameKeySlotTest, SlotsMatchTheirKeysOnceSwitchedOn) {
  const KeyCase& c = GetParam();
  TempDir dir;
  WriteAllResources(dir);
  dir.Write("setup.dat", c.setup);
  Rig rig;
  LoadResources(rig.state);
  int runs[26] = {};
  for (int slot = 15; slot <= 22; ++slot) {
    // Counters take the place of the game's handlers, while the keys bound to the slots stay as
    // loading set them. The slot is captured by value because the loop variable changes; the
    // counts are shared by reference.
    rig.machine.SetKeyHandler(slot, [&runs, slot] { ++runs[slot]; });
    rig.machine.EnableKey(slot);
  }
  // The press lies 10 ms ahead so that it happens while RunFor is running, after all slots are
  // switched on.
  rig.host.PressAt(rig.host.Now() + 10 * kMillisecond, c.key);
  RunFor(rig.machine, 0.2f);
  for (int slot = 15; slot <= 22; ++slot)
    EXPECT_EQ(runs[slot], slot == c.slot ? 1 : 0) << "slot " << slot;
  // A key that ran a handler must not be typed as well, so the buffer is empty exactly when a slot
  // was expected.
  EXPECT_EQ(rig.machine.ReadKey().empty(), c.slot != 0);
}

// The keypad's arrows: the arrows' scan codes without the extended prefix.
const ScriptKey kKeypadUp{scan::kUp, false, std::nullopt};
const ScriptKey kKeypadRight{scan::kRight, false, std::nullopt};

// Flag 128 binds the separate arrow keys and flag 0 the keypad's, never both in these cases. Ctrl
// is bound under either flag.
INSTANTIATE_TEST_SUITE_P(
    Keys, GameKeySlotTest,
    ::testing::Values(KeyCase{"Up", "128", keys::Up, 15},
                      KeyCase{"Down", "128", keys::Down, 16},
                      KeyCase{"Left", "128", keys::Left, 17},
                      KeyCase{"Right", "128", keys::Right, 18},
                      KeyCase{"Ctrl", "128", keys::LeftCtrl, 19},
                      KeyCase{"Alt", "128", keys::LeftAlt, 20},
                      KeyCase{"Space", "128", keys::Space, 21},
                      KeyCase{"Esc", "128", keys::Esc, 22},
                      // The keypad arrows are not bound under flag 128.
                      KeyCase{"KeypadUpUnbound", "128", kKeypadUp, 0},
                      KeyCase{"KeypadUp", "0", kKeypadUp, 15},
                      KeyCase{"KeypadRight", "0", kKeypadRight, 18},
                      KeyCase{"SeparateUpUnbound", "0", keys::Up, 0},
                      KeyCase{"CtrlUnderFlags0", "0", keys::LeftCtrl, 19}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadResourcesTest, SlotsRunTheGameHandlersOnTheSharedState) {
  Load();
  // Only the slot is switched on here; the handler is the one that loading installed, unlike the
  // counters in GameKeySlotTest.
  rig.machine.EnableKey(22);
  rig.host.PressAt(rig.host.Now() + 10 * kMillisecond, keys::Esc);
  RunFor(rig.machine, 0.2f);
  EXPECT_EQ(rig.state.GameOver, 1);  // OnEscape ends the game
}

// Characters typed while a key is held for half a second.
int TypedWhileHeld(Rig& rig) {
  rig.host.PressAt(rig.host.Now() + 10 * kMillisecond, keys::Char('a'), 500 * kMillisecond);
  // The key is released after 510 ms, so 0.7 s covers the whole hold and every repeat is in the
  // buffer before counting.
  RunFor(rig.machine, 0.7f);
  int typed = 0;
  while (!rig.machine.ReadKey().empty()) ++typed;
  return typed;
}

TEST_F(LoadResourcesTest, SetsTheFastestKeyRepeat) {
  // This rig never loads anything and so shows the repeat rate the machine starts with.
  Rig before;
  int typed_at_start_up = TypedWhileHeld(before);
  Load();
  int typed_after_loading = TypedWhileHeld(rig);
  EXPECT_LE(typed_at_start_up, 2);      // half a second of delay at first
  // Held for 0.5 s, the key types once, waits 0.25 s, then repeats for the other 0.25 s at 30 a
  // second, about 7 more: 8 in all.
  EXPECT_GE(typed_after_loading, 8);    // a quarter second, then 30 a second
}

}  // namespace
}  // namespace orv
