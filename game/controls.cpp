// The eight key handlers. Each runs as a key event between two steps of
// whatever game routine is running, tests its condition and otherwise
// returns at once.

#include "frontend/frontend.h"
#include "game/game.h"
#include "program/program.h"

namespace orv {

namespace {

// Erase, move, draw: the player's image is exclusive-or'ed.
void MovePlayer(SharedState& s, int dx, int dy) {
  DrawShip(s, 0);
  s.ShipX[0] = s.ShipX[0] + dx;
  s.ShipY[0] = s.ShipY[0] + dy;
  DrawShip(s, 0);
}

// Palette entry 0, the empty playfield, brightens to light grey and back.
void BombFlash(SharedState& s) {
  for (int v = 0; v <= 60; v += 10) SetPaletteColour(s, 0, v, v, v);
  for (int v = 60; v >= 0; v -= 10) SetPaletteColour(s, 0, v, v, v);
}

}  // namespace

void OnUp(SharedState& s) {
  if (s.GameRunning != 0 && s.ShipY[0] >= 5) MovePlayer(s, 0, -5);
}

void OnDown(SharedState& s) {
  if (s.GameRunning != 0 && s.ShipY[0] <= 153) MovePlayer(s, 0, 5);
}

void OnLeft(SharedState& s) {
  if (s.GameRunning != 0 && s.ShipX[0] >= 7) MovePlayer(s, -9, 0);
}

void OnRight(SharedState& s) {
  if (s.GameRunning != 0 && s.ShipX[0] <= 292) MovePlayer(s, 9, 0);
}

// The shot is drawn at the next shots step, not here.
void OnFire(SharedState& s) {
  if (s.GameRunning == 0 || s.ShotActive[0] == 1) return;
  SoundEffect(s, "PlayerFire");
  s.ShotActive[0] = 1;
  s.ShotX[0] = s.ShipX[0] + 9;
  s.ShotY[0] = s.ShipY[0];
}

void OnBomb(SharedState& s) {
  if (s.GameRunning == 0 || (s.ShipHit[1] != 0 && s.ShipHit[2] != 0)) return;
  if (s.Bombs > 0) {
    s.Bombs = s.Bombs - 1;
    ShowStatus(s, "Bombs");
    BombFlash(s);
    // Also an enemy that waits to start: it scores at the explosion's end.
    s.ShipHit[1] = 1;
    s.ShipHit[2] = 1;
    s.BlastRadius = -1;
  } else {
    SoundEffect(s, "WrongButton");
  }
}

void OnPause(SharedState& s) {
  if (s.GameRunning == 0) return;
  DrawShip(s, 0);  // the message restores its box from a background without ships
  ShowMessage(s, "Pause");
  DrawShip(s, 0);
}

void OnEscape(SharedState& s) { s.GameOver = 1; }

}  // namespace orv
