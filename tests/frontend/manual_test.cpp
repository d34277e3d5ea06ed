// The manual viewer: pages of 24 lines scrolled in from the bottom, the
// ships on page 2, a key for every page, the wipe at the end, and a file
// that ends inside a page.

#include "tests/frontend/fixture.h"

namespace orv {
namespace {

using namespace orv::frontend_testing;

// Line n of the manual, printed from column 11 so that the ships at the
// left edge never touch it.
std::string LineText(int n) { return "          Line " + std::to_string(n); }

// `records` lines; the first two numbers of each vary and must not matter.
std::string ManualFile(int records) {
  std::string file;
  for (int n = 1; n <= records; ++n)
    file += std::to_string(n * 7 % 40) + "," + std::to_string(n % 25 - 3) + "," +
            std::to_string(1 + n % 15) + ",\"" + LineText(n) + "\"\r\n";
  return file;
}

constexpr uint8_t kPlayerColour = 0x31, kEnemy1Colour = 0x32, kEnemy2Colour = 0x34;

struct ManualRig : Rig {
  ManualRig() {
    GraphicsScreen(machine);
    SolidImage(state.PlayerImage, 0, 19, 16, kPlayerColour);
    SolidImage(state.Enemy1Image, 154, 31, 15, kEnemy1Colour);
    SolidImage(state.Enemy2Image, 389, 31, 15, kEnemy2Colour);
  }
  // Runs the manual with `keys` presses; true when it returned.
  bool Read(int keys) {
    for (int k = 0; k < keys; ++k) host.Press(keys::Char('n'));
    return RunUntilKeysRunOut([this] { Manual(state); });
  }
  const Display& display() { return machine.display(); }
};

// Rows 1 to 24 hold lines first to first + 23, each in its colour, and
// row 25 is empty. (Columns 1 to 10 are left to the ships.)
void ExpectPage(const Display& d, int first) {
  for (int row = 1; row <= 24; ++row) {
    const int n = first + row - 1;
    const std::string text = LineText(n).substr(10);
    ASSERT_EQ(TextOnScreen(d, row, 11, 30), text + std::string(30 - text.size(), ' ')) << row;
    ASSERT_EQ(TextColourAt(d, row, 11), 1 + n % 15) << row;
  }
  EXPECT_EQ(TextOnScreen(d, 25, 1, 40), std::string(40, ' '));
}

// How many pixels of the left edge (x 0 to 79) have each ship's colour.
struct ShipPixels {
  int player = 0, enemy1 = 0, enemy2 = 0, other = 0;
};
ShipPixels LeftEdge(const Display& d) {
  ShipPixels p;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 80; ++x) {
      const uint8_t c = d.Pixel(x, y);
      if (c == kPlayerColour) ++p.player;
      else if (c == kEnemy1Colour) ++p.enemy1;
      else if (c == kEnemy2Colour) ++p.enemy2;
      else if (c != 0) ++p.other;
    }
  return p;
}

bool SolidRectangle(const Display& d, int x, int y, int w, int h, uint8_t colour) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (d.Pixel(i, j) != colour) return false;
  return true;
}

TEST(ManualTest, EachPageWaitsForAKeyAndTheLastIsWipedAway) {
  struct Case {
    int records, pages;
  };
  for (const Case c : {Case{24, 1}, Case{48, 2}, Case{72, 3}}) {
    SCOPED_TRACE(c.records);
    for (int keys = 0; keys < c.pages; ++keys) {
      SCOPED_TRACE(testing::Message() << keys << " keys");
      TempDir dir;
      dir.Write("manual.dat", ManualFile(c.records));
      ManualRig rig;
      EXPECT_FALSE(rig.Read(keys));
      ExpectPage(rig.display(), 24 * keys + 1);
      EXPECT_EQ(rig.display().cursor_row(), 25);
    }
    TempDir dir;
    dir.Write("manual.dat", ManualFile(c.records));
    ManualRig rig;
    EXPECT_TRUE(rig.Read(c.pages));
    EXPECT_TRUE(rig.host.ScriptDone());
    // The "Line" wipe scrolled everything away and left the text colour 0.
    const Screen& pixels = rig.display().pixels();
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t p) { return p == 0; }));
    EXPECT_EQ(rig.display().text_foreground(), 0);
    // The file was closed: channel 1 opens again.
    EXPECT_NO_THROW(rig.machine.OpenFile("manual.dat", FileMode::Read, 1));
  }
}

TEST(ManualTest, FortyCharacterLinesCoverWhatTheScreenHeldBefore) {
  // The first page is printed over the menu without clearing it. A line of
  // 40 characters fills its row; its line end moves down once, so every
  // page still stands on rows 1 to 24.
  auto line = [](int n) {
    std::string text = LineText(n);
    return text + std::string(40 - text.size(), '.');
  };
  std::string file;
  for (int n = 1; n <= 48; ++n) file += "0,0," + std::to_string(1 + n % 15) + ",\"" + line(n) + "\"\r\n";
  for (int keys = 0; keys < 2; ++keys) {
    SCOPED_TRACE(testing::Message() << "page " << keys + 1);
    TempDir dir;
    dir.Write("manual.dat", file);
    ManualRig rig;
    constexpr uint8_t kMenuColour = 100;  // what the menu might leave
    rig.machine.FillBox(0, 0, 319, 199, kMenuColour);
    EXPECT_FALSE(rig.Read(keys));
    const Display& d = rig.display();
    for (int row = 1; row <= 24; ++row)  // (columns 1 to 10 are left to the ships)
      ASSERT_EQ(TextOnScreen(d, row, 11, 30), line(24 * keys + row).substr(10)) << row;
    EXPECT_EQ(TextOnScreen(d, 25, 1, 40), std::string(40, ' '));
    EXPECT_EQ(d.cursor_row(), 25);
    const Screen& pixels = d.pixels();
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kMenuColour), 0);
  }
}

TEST(ManualTest, TheShipsStandBesideThePageTwoTextOnly) {
  TempDir dir;
  dir.Write("manual.dat", ManualFile(72));
  for (int keys = 0; keys < 3; ++keys) {
    SCOPED_TRACE(testing::Message() << "page " << keys + 1);
    ManualRig rig;
    EXPECT_FALSE(rig.Read(keys));
    const Display& d = rig.display();
    const ShipPixels p = LeftEdge(d);
    EXPECT_EQ(p.other, 0);
    if (keys == 1) {
      EXPECT_TRUE(SolidRectangle(d, 18, 32, 19, 16, kPlayerColour));
      EXPECT_TRUE(SolidRectangle(d, 16, 89, 31, 15, kEnemy1Colour));
      EXPECT_TRUE(SolidRectangle(d, 16, 137, 31, 15, kEnemy2Colour));
      EXPECT_EQ(p.player, 19 * 16);
      EXPECT_EQ(p.enemy1, 31 * 15);
      EXPECT_EQ(p.enemy2, 31 * 15);
    } else {
      // None on page 1; on page 3 they have scrolled away with page 2.
      EXPECT_EQ(p.player + p.enemy1 + p.enemy2, 0);
    }
  }
}

TEST(ManualTest, TheShipsAreDrawnWithXor) {
  TempDir dir;
  dir.Write("manual.dat", ManualFile(48));
  ManualRig rig;
  // A page-2 line whose text runs under the player's ship.
  std::string file = ManualFile(48);
  const std::string plain = "\"" + LineText(29) + "\"";
  file.replace(file.find(plain), plain.size(), "\"\xDB\xDB\xDB\xDB\xDB\"");
  dir.Write("manual.dat", file);
  EXPECT_FALSE(rig.Read(1));
  // Row 5 of page 2 (line 29) is a row of full blocks in colour 1 + 29 % 15;
  // under the ship the block pixels hold both colours exclusive-ored.
  const Display& d = rig.display();
  EXPECT_EQ(d.Pixel(20, 36), kPlayerColour ^ (1 + 29 % 15));
  EXPECT_EQ(d.Pixel(20, 32 + 15), kPlayerColour);
}

TEST(ManualTest, AFileThatEndsInsideAPageEndsOnTheErrorScreen) {
  for (int records : {30, 1, 47}) {
    SCOPED_TRACE(records);
    TempDir dir;
    dir.Write("manual.dat", ManualFile(records));
    ManualRig rig;
    const int full_pages = records / 24;
    for (int k = 0; k < full_pages; ++k) rig.host.Press(keys::Char('n'));
    int number = 0;
    try {
      Manual(rig.state);
    } catch (const RuntimeError& e) {
      number = e.number();
      // The program's trap turns it into the error screen.
      rig.state.ErrorNumber = number;
      EXPECT_THROW(ErrorTrap(rig.state), ProgramEnd);
    }
    EXPECT_EQ(number, kInputPastEnd);
    EXPECT_TRUE(rig.host.ScriptDone());
    EXPECT_EQ(TextScreenAt(rig.display(), 2, 1, 32), " Regular error: Error number 62 ");
  }
}

TEST(ManualTest, AMissingFileIsFileNotFound) {
  TempDir dir;
  ManualRig rig;
  EXPECT_EQ(ErrorOf([&] { Manual(rig.state); }), kFileNotFound);
}

}  // namespace
}  // namespace orv
