// The main menu: the rings, the entries and their highlight, the keys that
// move it, choosing an entry and coming back, and quitting.

#include <iterator>
#include <set>

#include "frontend/menu_pictures.h"
#include "tests/frontend/fixture.h"

namespace orv {
namespace {

using namespace orv::frontend_testing;

struct Place {
  int x, y;
};
constexpr Place kPlain[4] = {{70, 43}, {81, 76}, {79, 107}, {51, 137}};
constexpr Place kMark[4] = {{69, 44}, {80, 76}, {80, 108}, {50, 138}};

// Entry n's plain picture is 8 x 8 pixels of colour 10 + n, its highlighted
// one of colour 20 + n, so the middle of each entry shows which is drawn.
struct MenuRig : Rig {
  MenuRig() {
    GraphicsScreen(machine);
    for (int n = 0; n < 4; ++n) {
      SolidImage(state.MenuItemImage[n], menu_pictures::kItemFirst[n], 8, 8,
                 static_cast<uint8_t>(11 + n));
      SolidImage(state.MenuMarkImage[n], menu_pictures::kMarkFirst[n], 8, 8,
                 static_cast<uint8_t>(21 + n));
    }
  }
  // Runs the menu on the scripted keys; true when it returned (quit).
  bool RunMenu(const std::vector<ScriptKey>& keys) {
    for (const ScriptKey& k : keys) host.Press(k);
    return RunUntilKeysRunOut([this] { MainMenu(state); });
  }
  const Screen& screen() { return machine.display().pixels(); }
};

// The entry whose highlighted picture shows; 0 when none or several do,
// or when an entry shows neither of its pictures (the plain one whole, from
// corner to corner at its place).
int HighlightedEntry(const Display& d) {
  int highlighted = 0;
  for (int n = 0; n < 4; ++n) {
    const uint8_t middle = d.Pixel(kMark[n].x + 4, kMark[n].y + 4);
    const bool plain = d.Pixel(kPlain[n].x, kPlain[n].y) == 11 + n &&
                       d.Pixel(kPlain[n].x + 7, kPlain[n].y + 7) == 11 + n;
    if (middle == 21 + n) {
      if (highlighted) return 0;
      highlighted = n + 1;
    } else if (middle != 11 + n || !plain) {
      return 0;
    }
  }
  return highlighted;
}

TEST(MainMenuTest, UpAndDownMoveTheHighlightRoundWithTheMenuSound) {
  const ScriptKey up = keys::Up, down = keys::Down;
  struct Case {
    std::vector<ScriptKey> keys;
    int entry;
  };
  const Case cases[] = {
      {{}, 1},
      {{down}, 2},
      {{up}, 4},
      {{up, up}, 3},
      {{down, down, down}, 4},
      {{down, down, down, down}, 1},
      {{down, up, up, up}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, entry " << c.entry);
    MenuRig rig;
    EXPECT_FALSE(rig.RunMenu(c.keys));
    EXPECT_EQ(rig.state.MenuPosition, c.entry);
    EXPECT_EQ(HighlightedEntry(rig.machine.display()), c.entry);
    EXPECT_EQ(Tones(rig.machine), std::vector<double>(c.keys.size(), kMenuReturnTone));
  }
}

TEST(MainMenuTest, OtherKeysDoNothing) {
  MenuRig untouched;
  untouched.RunMenu({});

  const ScriptKey ignored[] = {
      keys::Char('a'), keys::Char('Q'), keys::Char('2'), keys::Esc, keys::Space,
      keys::Left,      keys::Right,     keys::Backspace,
      ScriptKey{59, false, std::nullopt},  // F1
      ScriptKey{15, false, 9},             // Tab
  };
  MenuRig rig;
  EXPECT_FALSE(rig.RunMenu(std::vector<ScriptKey>(std::begin(ignored), std::end(ignored))));
  EXPECT_EQ(rig.state.MenuPosition, 1);
  EXPECT_TRUE(rig.screen() == untouched.screen());
  EXPECT_TRUE(Tones(rig.machine).empty());
}

TEST(MainMenuTest, QuitPlaysTheSoundAndDrawsNothingMore) {
  MenuRig before;
  before.RunMenu({keys::Up});

  MenuRig rig;
  EXPECT_TRUE(rig.RunMenu({keys::Up, keys::Enter}));
  EXPECT_EQ(rig.state.MenuPosition, 4);
  EXPECT_TRUE(rig.screen() == before.screen());
  EXPECT_EQ(Tones(rig.machine), std::vector<double>(2, kMenuReturnTone));
  EXPECT_TRUE(rig.host.ScriptDone());
}

// The ring colours for radius 200 down to 130, worked out from the single
// precision colour value: 255.0 less 2.84 for each ring, rounded.
constexpr int kRingColours[71] = {
    255, 252, 249, 246, 244, 241, 238, 235, 232, 229, 227, 224, 221, 218, 215, 212, 210, 207,
    204, 201, 198, 195, 193, 190, 187, 184, 181, 178, 175, 173, 170, 167, 164, 161, 158, 156,
    153, 150, 147, 144, 141, 139, 136, 133, 130, 127, 124, 122, 119, 116, 113, 110, 107, 104,
    102, 99,  96,  93,  90,  87,  85,  82,  79,  76,  73,  70,  68,  65,  62,  59,  56};

int RingColour(int radius) { return kRingColours[200 - radius]; }

TEST(MainMenuTest, RingColoursFallFromTheBrightestRedInStepsOf284) {
  MenuRig rig;
  rig.machine.FillBox(0, 0, 319, 199, 7);
  DrawMenuRings(rig.state);
  const Display& d = rig.machine.display();

  // On row 100 the rings of radius r about (160, 100) and (160, 101) both
  // pass through columns 160 - r and 160 + r, and no smaller ring does.
  for (int r = 130; r <= 160; ++r) EXPECT_EQ(d.Pixel(160 - r, 100), RingColour(r)) << r;
  for (int r = 130; r <= 159; ++r) EXPECT_EQ(d.Pixel(160 + r, 100), RingColour(r)) << r;
  // Pixels of the corners and of the rings in between, worked out from the
  // circles: (0, 0) lies on radius 200, (319, 0) and (0, 199) on 199,
  // (319, 199) on 198, (40, 20) on 154, (280, 180) on 153, (20, 150) on 152.
  const struct {
    int x, y, colour;
  } pixels[] = {{0, 0, 255},   {319, 0, 252},   {0, 199, 252}, {319, 199, 249},
                {40, 20, 124}, {280, 180, 122}, {20, 150, 119}};
  for (const auto& p : pixels) EXPECT_EQ(d.Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;

  // The middle keeps its colour 7, top and bottom rows included: 42692
  // pixels in all, inside the innermost ring. Every ring shows, and nothing
  // else is drawn.
  std::set<int> shown;
  int kept = 0;
  for (uint8_t p : d.pixels()) {
    shown.insert(p);
    kept += p == 7;
  }
  EXPECT_EQ(kept, 42692);
  EXPECT_EQ(d.Pixel(160, 100), 7);
  EXPECT_EQ(d.Pixel(160, 0), 7);
  EXPECT_EQ(d.Pixel(160, 199), 7);
  std::set<int> expected(std::begin(kRingColours), std::end(kRingColours));
  expected.insert(7);
  EXPECT_EQ(shown, expected);
}

TEST(MainMenuTest, ComesBackWithTheChosenEntryHighlighted) {
  struct Case {
    const char* what;
    std::vector<ScriptKey> keys;
    int entry;
  };
  const ScriptKey any = keys::Char('x');
  const Case cases[] = {
      {"hall of fame", {keys::Down, keys::Enter, any}, 2},
      {"manual", {keys::Down, keys::Down, keys::Enter, any}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string manual;
    for (int n = 1; n <= 24; ++n) manual += "0,0,7,\"Line " + std::to_string(n) + "\"\r\n";
    dir.Write("manual.dat", manual);

    MenuRig rig;
    EXPECT_FALSE(rig.RunMenu(c.keys));
    EXPECT_TRUE(rig.host.ScriptDone());
    EXPECT_EQ(rig.state.MenuPosition, c.entry);
    EXPECT_EQ(HighlightedEntry(rig.machine.display()), c.entry);
    // The rings are drawn again over the wiped screen.
    EXPECT_EQ(rig.machine.display().Pixel(290, 100), 56);
    EXPECT_EQ(rig.machine.display().Pixel(310, 100), 113);
  }
}

}  // namespace
}  // namespace orv
