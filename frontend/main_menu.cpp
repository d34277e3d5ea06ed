// The main menu: four entry pictures over red rings, Up and Down to move the
// highlight (wrapping round), Enter to start the highlighted entry.

#include <cmath>

#include "frontend/frontend.h"
#include "frontend/menu_pictures.h"
#include "frontend/next_key.h"
#include "game/game.h"
#include "platform/input/scan_codes.h"
#include "program/program.h"

namespace orv {

namespace {

constexpr int kEntries = menu_pictures::kEntries;

struct Place {
  int element, x, y;
};

// Entry n (1 to 4) at index n - 1: its plain and its highlighted picture,
// each from its first element. The highlight sits a pixel off the plain one.
constexpr Place kPlainPicture[kEntries] = {{menu_pictures::kItemFirst[0], 70, 43},
                                           {menu_pictures::kItemFirst[1], 81, 76},
                                           {menu_pictures::kItemFirst[2], 79, 107},
                                           {menu_pictures::kItemFirst[3], 51, 137}};
constexpr Place kMarkPicture[kEntries] = {{menu_pictures::kMarkFirst[0], 69, 44},
                                          {menu_pictures::kMarkFirst[1], 80, 76},
                                          {menu_pictures::kMarkFirst[2], 80, 108},
                                          {menu_pictures::kMarkFirst[3], 50, 138}};

// Runs the chosen entry. Returns true when the player chose to quit.
bool RunEntry(SharedState& s) {
  SoundEffect(s, "MenuReturn");
  switch (s.MenuPosition) {
    case 1: PlayGame(s); break;
    case 2: HallOfFame(s, "Show"); break;
    case 3: Manual(s); break;
    case 4: return true;
    default: ErrorHandler(s, "Case else");
  }
  DrawMenuRings(s);
  DrawMenu(s);
  return false;
}

// Moves the highlight one entry up (-1) or down (+1), wrapping round.
void MoveHighlight(SharedState& s, int step) {
  s.MenuPosition = static_cast<int16_t>(s.MenuPosition + step);
  if (s.MenuPosition < 1) s.MenuPosition = kEntries;
  if (s.MenuPosition > kEntries) s.MenuPosition = 1;
  DrawMenu(s);
  SoundEffect(s, "MenuReturn");
}

}  // namespace

void DrawMenuRings(SharedState& s) {
  // Single precision on purpose: the colours are the ones its rounding gives.
  float colour = 255.0f;
  for (int r = 200; r >= 130; --r) {
    int index = static_cast<int>(std::nearbyint(colour));
    s.machine.DrawCircle(160, 100, r, index);
    s.machine.DrawCircle(160, 101, r, index);
    colour -= 2.84f;
  }
}

void DrawMenu(SharedState& s) {
  Machine& m = s.machine;
  for (int n = 0; n < kEntries; ++n) {
    const Place& p = kPlainPicture[n];
    m.PutImage(s.MenuItemImage[n], p.element, p.x, p.y, PutAction::Copy);
  }
  if (s.MenuPosition < 1 || s.MenuPosition > kEntries) ErrorHandler(s, "Case else");
  const int n = s.MenuPosition - 1;
  const Place& p = kMarkPicture[n];
  m.PutImage(s.MenuMarkImage[n], p.element, p.x, p.y, PutAction::Copy);
}

void MainMenu(SharedState& s) {
  s.MenuPosition = 1;
  DrawMenuRings(s);
  DrawMenu(s);
  for (;;) {
    const std::string key = NextKey(s.machine);
    if (key.size() == 1) {
      if (key[0] == kEnterCode && RunEntry(s)) return;
      continue;
    }
    const int code = static_cast<unsigned char>(key[1]);
    if (code == scan::kUp) MoveHighlight(s, -1);
    else if (code == scan::kDown) MoveHighlight(s, +1);
  }
}

}  // namespace orv
