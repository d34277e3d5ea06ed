// Every data file that the build ships, read back by the game's own readers
// with exactly the item counts the game reads, and checked for what the
// game relies on beyond the counts (image sizes, free screen places, text
// that never wraps).

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "frontend/frontend.h"
#include "frontend/high_score_file.h"
#include "frontend/menu_pictures.h"
#include "tests/program/fixture.h"
#include "tools/assetmaker/image_files.h"

namespace orv {
namespace {

using namespace orv::testing;

// A working directory holding copies of the shipped files.
class ShippedData : public ::testing::Test {
 protected:
  void SetUp() override { dir_.CopyShippedFiles(); }
  TempDir dir_;
  Rig rig_;
  Machine& m_ = rig_.machine;
};

std::vector<int16_t> ReadNumbers(Machine& m, const std::string& name, int count) {
  std::vector<int16_t> items(count);
  m.OpenFile(name, FileMode::Read, 1);
  for (int16_t& item : items) m.ReadItem(1, item);
  EXPECT_TRUE(m.AtEndOfFile(1)) << name << " holds more than " << count << " items";
  m.CloseFile(1);
  return items;
}

std::string ReadFileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int ImageWords(int16_t width_times_8, int16_t height) {
  return 2 + (width_times_8 / 8 * height + 1) / 2;
}

struct ShippedRecord {
  int16_t column, row, colour;
  std::string text;
};

std::vector<ShippedRecord> ReadRecords(Machine& m, const std::string& name, int count = -1) {
  std::vector<ShippedRecord> records;
  m.OpenFile(name, FileMode::Read, 1);
  while (count < 0 ? !m.AtEndOfFile(1) : int(records.size()) < count) {
    ShippedRecord r;
    m.ReadItem(1, r.column);
    m.ReadItem(1, r.row);
    m.ReadItem(1, r.colour);
    m.ReadItem(1, r.text);
    records.push_back(r);
  }
  EXPECT_TRUE(m.AtEndOfFile(1)) << name;
  m.CloseFile(1);
  return records;
}

TEST_F(ShippedData, TheLoadingStageReadsEveryResourceWithoutAnError) {
  LoadResources(rig_.state);
  EXPECT_EQ(rig_.state.PlayerImage[0], 152);
  EXPECT_EQ(rig_.state.PlayerImage[1], 16);
  EXPECT_EQ(rig_.state.Enemy1Image[154], 248);
  EXPECT_EQ(rig_.state.Enemy2Image[390], 15);
  EXPECT_EQ(rig_.state.HighScores[1].Name.size(), 20u);
}

TEST_F(ShippedData, SpriteArraysHoldImagesThatFillTheirRangesExactly) {
  struct Range {
    std::string file;
    int first, last;  // item numbers from 0
  };
  std::vector<Range> ranges = {
      {"loading.ary", 0, 4225},
      {"ships.ary", 0, 153},
      {"ships.ary", 154, 388},
      {"ships.ary", 389, 623},
  };
  for (int i = 0; i < menu_pictures::kEntries; ++i) {
    ranges.push_back({"menufont.ary", menu_pictures::kMarkFirst[i], menu_pictures::MarkLast(i)});
    ranges.push_back({"menufont.ary", menu_pictures::kItemFirst[i], menu_pictures::ItemLast(i)});
  }
  const std::map<std::string, int> counts = {
      {"loading.ary", 4226}, {"menufont.ary", menu_pictures::kLastElement + 1}, {"ships.ary", 624}};
  std::map<std::string, std::vector<int16_t>> files;
  for (const auto& [name, count] : counts) files[name] = ReadNumbers(m_, name, count);
  for (const Range& r : ranges) {
    const auto& items = files[r.file];
    int16_t w8 = items[r.first], h = items[r.first + 1];
    EXPECT_EQ(w8 % 8, 0) << r.file << " at " << r.first;
    EXPECT_EQ(ImageWords(w8, h), r.last - r.first + 1) << r.file << " at " << r.first;
  }
  // The game's images have fixed sizes: the player, then the two enemies.
  EXPECT_EQ(files["ships.ary"][0], 19 * 8);
  EXPECT_EQ(files["ships.ary"][1], 16);
  for (int first : {154, 389}) {
    EXPECT_EQ(files["ships.ary"][first], 31 * 8);
    EXPECT_EQ(files["ships.ary"][first + 1], 15);
  }
}

TEST_F(ShippedData, TheLoadingPictureKeepsBelowTheRedRamp) {
  // It shows while entries 56 to 255 change colour, one after the other.
  std::vector<int16_t> items = ReadNumbers(m_, "loading.ary", 4226);
  for (size_t k = 2; k < items.size(); ++k) {
    auto word = static_cast<uint16_t>(items[k]);
    ASSERT_LT(word & 0xFF, 56) << "item " << k;
    ASSERT_LT(word >> 8, 56) << "item " << k;
  }
}

// The menu's pictures, as the menu draws them: the plain one of entry n at
// kMenuPlain[n - 1], the highlighted one a pixel off at kMenuMark[n - 1].
struct MenuPicture {
  int element, x, y;
};
constexpr MenuPicture kMenuPlain[4] = {{menu_pictures::kItemFirst[0], 70, 43},
                                       {menu_pictures::kItemFirst[1], 81, 76},
                                       {menu_pictures::kItemFirst[2], 79, 107},
                                       {menu_pictures::kItemFirst[3], 51, 137}};
constexpr MenuPicture kMenuMark[4] = {{menu_pictures::kMarkFirst[0], 69, 44},
                                      {menu_pictures::kMarkFirst[1], 80, 76},
                                      {menu_pictures::kMarkFirst[2], 80, 108},
                                      {menu_pictures::kMarkFirst[3], 50, 138}};

TEST_F(ShippedData, HighlightedMenuPicturesShowTheRingsWhereTheirPlainOnesDoNotReach) {
  // Moving the highlight away draws the plain picture over it: whatever the
  // highlight put outside the plain picture's rectangle would stay there.
  // Those pixels must show what the rings leave there: black inside them,
  // and the innermost ring where it touches entry 4's left column.
  LoadResources(rig_.state);
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(::testing::Message() << "entry " << n + 1);
    m_.SetScreenMode(13);
    DrawMenuRings(rig_.state);
    const auto rings = m_.display().pixels();
    const MenuPicture& plain = kMenuPlain[n];
    const MenuPicture& mark = kMenuMark[n];
    const ImageArray& plain_image = rig_.state.MenuItemImage[n];
    const int right = plain.x + plain_image[plain.element] / 8;
    const int bottom = plain.y + plain_image[plain.element + 1];
    m_.PutImage(rig_.state.MenuMarkImage[n], mark.element, mark.x, mark.y, PutAction::Copy);
    int left_behind = 0;
    for (int y = 0; y < Display::kHeight; ++y)
      for (int x = 0; x < Display::kWidth; ++x) {
        const bool covered = x >= plain.x && x < right && y >= plain.y && y < bottom;
        const int i = y * Display::kWidth + x;
        if (!covered && m_.display().pixels()[i] != rings[i] && left_behind++ == 0)
          ADD_FAILURE() << "the first pixel left behind at (" << x << ", " << y << ")";
      }
    EXPECT_EQ(left_behind, 0);
  }
}

TEST_F(ShippedData, MovingTheMenuHighlightAwayLeavesNothingBehind) {
  LoadResources(rig_.state);
  auto menu_after = [this](const std::vector<ScriptKey>& presses) {
    m_.ClearScreen();
    for (const ScriptKey& key : presses) rig_.host.Press(key);
    EXPECT_EQ(rig_.host.Run(m_, [this] { MainMenu(rig_.state); }), RunEnd::ScriptEnded);
    return m_.display().pixels();
  };
  const auto start = menu_after({});
  const std::vector<ScriptKey> down_and_up[] = {
      {keys::Down, keys::Up},
      {keys::Up, keys::Down},
      {keys::Down, keys::Down, keys::Down, keys::Down},
      {keys::Up, keys::Up, keys::Up, keys::Up},
  };
  for (const auto& presses : down_and_up) {
    SCOPED_TRACE(::testing::Message() << presses.size() << " presses, the first "
                                      << (presses[0].scan == keys::Down.scan ? "Down" : "Up"));
    EXPECT_TRUE(menu_after(presses) == start);
  }
}

TEST_F(ShippedData, TheProgramsPicturesLoadAsWholeScreens) {
  for (const char* name : {"tamvelin.gra", "presents.gra", "orvantis.gra"}) {
    EXPECT_EQ(std::filesystem::file_size(name), 7u + 64000u) << name;
    m_.SetScreenMode(13);
    m_.LoadScreen(name, 0);
    // A picture, not a blank: many colours, and not one that fills the screen.
    std::map<int, int> used;
    for (uint8_t p : m_.display().pixels()) ++used[p];
    EXPECT_GT(used.size(), 30u) << name;
    for (const auto& [colour, count] : used) EXPECT_LT(count, 60000) << name << " colour " << colour;
  }
}

TEST_F(ShippedData, TheManualIsWholePagesOfFullRows) {
  std::vector<ShippedRecord> lines = ReadRecords(m_, "manual.dat");
  ASSERT_GE(lines.size(), 48u);
  EXPECT_EQ(lines.size() % 24, 0u);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Whole rows: the first page is printed over the menu without clearing it.
    EXPECT_EQ(lines[i].text.size(), 40u) << "line " << i + 1;
    EXPECT_GE(lines[i].colour, 0);
    EXPECT_LE(lines[i].colour, 255);
  }
  // Page 2: the ships are drawn at the left edge of rows 5-6, 12-13 and
  // 18-19 (pixels 16 to 46); the text there starts at column 7 and names them.
  for (int row : {5, 6, 12, 13, 18, 19}) {
    const std::string& text = lines[24 + row - 1].text;
    const size_t first = text.find_first_not_of(' ');
    EXPECT_TRUE(first == std::string::npos || first == 6u) << "row " << row;
  }
  EXPECT_NE(lines[24 + 5 - 1].text.find("INTERCEPTOR"), std::string::npos);
  EXPECT_NE(lines[24 + 12 - 1].text.find("RAIDER"), std::string::npos);
  EXPECT_NE(lines[24 + 18 - 1].text.find("LANCER"), std::string::npos);
}

TEST_F(ShippedData, TheManualKeepsAMarginOfOneColumnOnEachSide) {
  std::vector<ShippedRecord> lines = ReadRecords(m_, "manual.dat");
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& text = lines[i].text;
    EXPECT_EQ(text[0], ' ') << "line " << i + 1 << ": " << text;
    EXPECT_EQ(text.substr(39), " ") << "line " << i + 1 << ": " << text;
  }
}

// The controls as the player finds them: the left Ctrl and Alt by name
// (the right ones are other keys to the game), the window's keys F8 to
// F12, and a game pad.
TEST_F(ShippedData, TheManualsControlsNameTheLeftKeysTheWindowsKeysAndAPad) {
  std::vector<ShippedRecord> lines = ReadRecords(m_, "manual.dat");
  std::string page;
  for (size_t first = 0; first + 24 <= lines.size() && page.empty(); first += 24) {
    std::string text;
    for (size_t i = first; i < first + 24; ++i) text.append(lines[i].text).append("\n");
    if (text.find("THE CONTROLS") != std::string::npos) page = text;
  }
  ASSERT_FALSE(page.empty()) << "no page of the controls";
  for (const char* named : {"Left Ctrl", "Left Alt", "Space", "Esc", "F8", "F9", "F10", "F11", "F12", "pad"})
    EXPECT_NE(page.find(named), std::string::npos) << named << " in\n" << page;
  for (const std::string key : {"Ctrl", "Alt"})
    for (size_t at = page.find(key); at != std::string::npos; at = page.find(key, at + 1))
      EXPECT_TRUE(at >= 5 && page.compare(at - 5, 5, "Left ") == 0) << key << " in\n" << page;
}

TEST_F(ShippedData, NoPageOfTheManualShowsAnythingOfTheMenu) {
  // The manual chosen from the menu, page after page, against the same
  // pages shown over a black screen.
  LoadResources(rig_.state);
  const int pages = int(ReadRecords(m_, "manual.dat").size()) / 24;
  auto page = [this](int turned, const std::vector<ScriptKey>& before, void (*routine)(SharedState&)) {
    m_.ClearScreen();
    for (const ScriptKey& key : before) rig_.host.Press(key);
    for (int k = 0; k < turned; ++k) rig_.host.Press(keys::Space);
    EXPECT_EQ(rig_.host.Run(m_, [&] { routine(rig_.state); }), RunEnd::ScriptEnded);
    m_.CloseFile(1);  // left open by the page that waits
    return m_.display().pixels();
  };
  for (int turned = 0; turned < pages; ++turned) {
    SCOPED_TRACE(::testing::Message() << "page " << turned + 1);
    const auto over_menu = page(turned, {keys::Down, keys::Down, keys::Enter}, MainMenu);
    const auto over_black = page(turned, {}, Manual);
    EXPECT_TRUE(over_menu == over_black);
  }
}

TEST_F(ShippedData, CreditsAreTwentyFourRecordsOnTheFortyColumnGrid) {
  std::vector<ShippedRecord> credits = ReadRecords(m_, "credits.dat", 24);
  int shown = 0;
  for (const ShippedRecord& r : credits) {
    if (r.text.empty()) continue;
    ++shown;
    EXPECT_GE(r.column, 1);
    EXPECT_GE(r.row, 1);
    EXPECT_LE(r.row, 24) << r.text;  // a line end on row 25 would scroll the screen
    EXPECT_LE(r.column + int(r.text.size()) - 1, 39) << r.text;
  }
  EXPECT_GE(shown, 5);
}

TEST_F(ShippedData, EveryCreditRowIsCentredOnTheFortyColumns) {
  // The stretches of one row, from the first one's first character to the
  // last one's last: as many blanks before them as after, or one fewer.
  std::map<int, std::pair<int, int>> rows;  // row: first and last column
  for (const ShippedRecord& r : ReadRecords(m_, "credits.dat", 24)) {
    if (r.text.empty()) continue;
    const int last = r.column + int(r.text.size()) - 1;
    auto it = rows.try_emplace(r.row, r.column, last).first;
    it->second = {std::min<int>(it->second.first, r.column), std::max(it->second.second, last)};
  }
  ASSERT_GE(rows.size(), 5u);
  for (const auto& [row, span] : rows) {
    const int before = span.first - 1, after = 40 - span.second;
    EXPECT_TRUE(after == before || after == before + 1)
        << "row " << row << ": " << before << " blanks before, " << after << " after";
  }
}

TEST_F(ShippedData, TheClosingScreenLeavesThePlayTimeLineFree) {
  std::vector<ShippedRecord> records = ReadRecords(m_, "fwrem.dat");
  ASSERT_FALSE(records.empty());
  for (const ShippedRecord& r : records) {
    EXPECT_GE(r.colour, 0);
    EXPECT_LE(r.colour, 31);
    EXPECT_LE(r.row, 22) << r.text;
    int last = r.column + int(r.text.size()) - 1;
    EXPECT_LE(last, 79) << r.text;
    if (r.row == 5) {
      EXPECT_TRUE(last < 10 || r.column > 75) << r.text;
    }
  }
}

TEST_F(ShippedData, TheClosingBoxIsCentredAndHoldsThePlayTimeReportInLineWithItsText) {
  constexpr uint8_t kSide = 186, kDivider = 199;  // the box's double and joining sides
  ShowPlayTime(rig_.state);
  const Display& d = m_.display();
  auto blank = [&](int row, int column) { return d.Cell(row, column).character == ' '; };
  int left = 1, right = 80;
  while (left < 80 && blank(1, left)) ++left;
  while (right > 1 && blank(1, right)) --right;
  EXPECT_EQ(left - 1, 80 - right) << "the box spans columns " << left << " to " << right;
  // The report, from row 5, column 10, lies inside the box's sides with all
  // the room the closing text leaves it (to column 75).
  EXPECT_EQ(d.Cell(5, left).character, kSide);
  EXPECT_EQ(d.Cell(5, right).character, kSide);
  EXPECT_LT(left, 10);
  EXPECT_GT(right, 75);
  EXPECT_EQ(TextAt(d, 5, 10, 29), " You have played Orvantis for");
  // Every row of text in the box starts where the report's first word does.
  int bottom = 5, text_rows = 0;
  while (bottom < 25 && !blank(bottom + 1, left)) ++bottom;
  for (int row = 2; row < bottom; ++row) {
    if (row == 5 || d.Cell(row, left).character == kDivider) continue;
    EXPECT_EQ(d.Cell(row, left).character, kSide) << "row " << row;
    int first = left + 1;
    while (first < right && blank(row, first)) ++first;
    if (first == right) continue;
    ++text_rows;
    EXPECT_EQ(first, 11) << "row " << row;
  }
  EXPECT_GE(text_rows, 3);
}

TEST_F(ShippedData, TheHallOfFameIsSevenEntriesBestFirstWithoutLineBreaks) {
  std::string bytes = ReadFileBytes("highscre.dat");
  EXPECT_EQ(bytes.find_first_of("\r\n"), std::string::npos);
  using namespace high_scores;
  std::vector<int16_t> numbers = ReadNumbers(m_, kFileName, kNumbers);
  auto score = [&](int p) { return numbers[p * kNumbersPerEntry + kNameLength]; };
  for (int p = 0; p < kEntries; ++p) {
    for (int c = 0; c < kNameLength; ++c) {
      int v = numbers[p * kNumbersPerEntry + c];
      int code = CharacterCode(v);
      EXPECT_EQ(code * code, v) << "entry " << p + 1;
      EXPECT_GE(code, 32);
      EXPECT_LE(code, 175);
    }
    if (p > 0) {
      EXPECT_LE(score(p), score(p - 1));
    }
  }
}

TEST_F(ShippedData, NoFileOfItemsHoldsAnEmptyLine) {
  // An empty line would be read as an item of its own.
  for (const std::string name : kShippedDataFiles) {
    if (name.ends_with(".gra")) continue;  // screen files are bytes, not items
    EXPECT_FALSE(assets::HasEmptyLine(ReadFileBytes(name))) << name;
  }
}

TEST_F(ShippedData, TheSetupBindsTheSeparateArrowKeys) {
  EXPECT_EQ(ReadNumbers(m_, "setup.dat", 1), std::vector<int16_t>{128});
}

}  // namespace
}  // namespace orv
