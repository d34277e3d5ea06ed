// Drawing the ships, and the new start of an enemy. The player's image is
// exclusive-or'ed, so two calls at one place leave the screen as it was;
// an enemy is copied one row lower at each step and the row it leaves is
// repainted from the strip of background saved when it started.

#include <cmath>

#include "game/game.h"
#include "program/program.h"

namespace orv {

namespace {

// The strip of screen row r (4 to 170) starts at element 18 r of the buffer.
int StripElement(int row) { return 18 * row; }

const ImageArray& EnemyImage(SharedState& s, int j) {
  return j == 1 ? s.Enemy1Image : s.Enemy2Image;
}

ImageArray& EnemyStrips(SharedState& s, int j) {
  return j == 1 ? s.Enemy1Strips : s.Enemy2Strips;
}

void DrawPlayer(SharedState& s) {
  if (s.ShipY[0] > 999) {
    s.ShipY[0] = 124;
    s.ShipX[0] = 150;
  }
  s.machine.PutImage(s.PlayerImage, s.PlayerImage.First(), s.ShipX[0], s.ShipY[0],
                     PutAction::Xor);
}

void DrawEnemy(SharedState& s, int j) {
  Machine& m = s.machine;
  const ImageArray& strips = EnemyStrips(s, j);
  if (s.ShipY[j] > 999) {
    StartEnemy(s, j);
  } else if (s.ShipY[j] > 155) {
    // Off the bottom: rows 156 to 170 of its column get their background back.
    for (int r = 156; r <= 170; ++r) m.PutImage(strips, StripElement(r), s.ShipX[j], r, PutAction::Copy);
  } else {
    const ImageArray& image = EnemyImage(s, j);
    m.PutImage(image, image.First(), s.ShipX[j], s.ShipY[j], PutAction::Copy);
    int left = s.ShipY[j] - 1;
    m.PutImage(strips, StripElement(left), s.ShipX[j], left, PutAction::Copy);
  }
}

// Player's left edge more than 30 columns right of the enemy's, or more
// than 15 left of it; the other enemy's more than 30 either way.
bool ColumnFree(SharedState& s, int j) {
  int other = 3 - j;
  int x = s.ShipX[j];
  bool clear_of_other = s.ShipX[other] < x - 30 || s.ShipX[other] > x + 30;
  bool clear_of_player = s.ShipX[0] < x - 15 || s.ShipX[0] > x + 30;
  return clear_of_other && clear_of_player;
}

}  // namespace

void DrawShip(SharedState& s, int who) {
  switch (who) {
    case 0: DrawPlayer(s); break;
    case 1:
    case 2: DrawEnemy(s, who); break;
    default: ErrorHandler(s, "Case else");
  }
}

void StartEnemy(SharedState& s, int j) {
  Machine& m = s.machine;
  s.EnemiesThisLevel = s.EnemiesThisLevel + 1;
  s.ShipY[j] = 5;
  m.Randomize(m.Timer());
  do {
    s.ShipX[j] = static_cast<int16_t>(std::floor(275.0f * m.Random()) + 7);
  } while (!ColumnFree(s, j));
  ImageArray& strips = EnemyStrips(s, j);
  int x = s.ShipX[j];
  for (int r = 4; r <= 170; ++r) m.GetImage(x, r, x + 30, r, strips, StripElement(r));
}

}  // namespace orv
