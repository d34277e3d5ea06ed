// Combat: an enemy in the player's columns fires or collides, the shots
// move with their hit tests, damage may destroy the player, and the one
// explosion that all hit ships share scores, takes lives and, at its end,
// rebuilds the screen from the saved background.

#include "frontend/frontend.h"
#include "game/game.h"
#include "program/program.h"

namespace orv {

namespace {

// The player's shot: its top pixel against the enemies' columns and bottom
// rows only, so an enemy at or below the shot's top row is hit.
void MovePlayerShot(SharedState& s) {
  Machine& m = s.machine;
  s.ShotY[0] = s.ShotY[0] - 5;
  m.DrawLine(s.ShotX[0], s.ShotY[0] + 5, s.ShotX[0], s.ShotY[0] + 10, 0);
  for (int i = 1; i <= 2; ++i) {
    if (s.ShotX[0] >= s.ShipX[i] && s.ShotX[0] <= s.ShipX[i] + 30 &&
        s.ShotY[0] <= s.ShipY[i] + 14 && s.ShipHit[i] == 0) {
      s.ShotActive[0] = 0;
      s.ShipHit[i] = 1;
      s.BlastRadius = -1;
      break;
    }
  }
  if (s.ShotY[0] < 0) s.ShotActive[0] = 0;
  if (s.ShotActive[0] != 0)
    m.DrawLine(s.ShotX[0], s.ShotY[0], s.ShotX[0], s.ShotY[0] + 5, 12);
}

// The bullets of enemy 1 hit as the whole span between them.
void MoveBullets(SharedState& s) {
  Machine& m = s.machine;
  m.PlotPixel(s.ShotX[1] + 4, s.ShotY[1] - 5, 0);
  m.PlotPixel(s.ShotX[1] + 26, s.ShotY[1] - 5, 0);
  if (s.ShipY[0] >= s.ShotY[1] - 15 && s.ShipY[0] <= s.ShotY[1] &&
      s.ShipX[0] + 18 >= s.ShotX[1] + 4 && s.ShipX[0] <= s.ShotX[1] + 26) {
    s.ShotActive[1] = 0;
    s.Damage = s.Damage + 15;
    CheckEnergy(s);
  }
  if (s.ShotActive[1] != 0) {
    m.PlotPixel(s.ShotX[1] + 4, s.ShotY[1], 12);
    m.PlotPixel(s.ShotX[1] + 26, s.ShotY[1], 12);
  }
}

void MoveLaser(SharedState& s) {
  Machine& m = s.machine;
  int x = s.ShotX[2] + 15;
  m.DrawLine(x, s.ShotY[2] - 5, x, s.ShotY[2], 0);
  if (s.ShipY[0] >= s.ShotY[2] - 15 && s.ShipY[0] <= s.ShotY[2] && s.ShipX[0] + 18 >= x &&
      s.ShipX[0] <= x) {
    s.ShotActive[2] = 0;
    s.Damage = s.Damage + 50;
    CheckEnergy(s);
  }
  if (s.ShotActive[2] != 0) m.DrawLine(x, s.ShotY[2], x, s.ShotY[2] + 5, 11);
}

void MoveEnemyShot(SharedState& s, int k) {
  s.ShotY[k] = s.ShotY[k] + 5;
  switch (k) {
    case 1: MoveBullets(s); break;
    case 2: MoveLaser(s); break;
    default: ErrorHandler(s, "Case else");
  }
  // After the drawing: a shot that reaches the bottom row leaves its pixels
  // there until the next screen rebuild.
  if (s.ShotY[k] >= 170) s.ShotActive[k] = 0;
}

void DrawRings(SharedState& s) {
  // One radius and colour for all rings of this step, even if a bomb
  // restarts the explosion while they are drawn (a radius of -1 would be
  // an illegal circle); the restart takes effect at the next step.
  s.BlastRadius = s.BlastRadius + 1;
  s.BlastColour = s.BlastColour - 8;
  const int radius = s.BlastRadius;
  const int colour = s.BlastColour;
  for (int j = 0; j <= 2; ++j) {
    if (s.ShipHit[j] == 0) continue;
    for (int k = 0; k <= 1; ++k)
      s.machine.DrawCircle(s.ShipX[j] + s.BlastOffsetX[j], s.ShipY[j] + s.BlastOffsetY[j] + k,
                           radius, colour);
  }
}

void EndExplosion(SharedState& s) {
  if (s.ShipHit[0] != 0) {
    if (s.Lives > 0) {
      ShowMessage(s, "Lives");
      s.Damage = 0;
      s.ShipHit[0] = 0;
      for (int i = 0; i <= 2; ++i) s.ShipY[i] = 1000;
    } else {
      s.GameOver = 1;
      SoundEffect(s, "Lost");
      ShowMessage(s, "Lost");
    }
  }
  for (int j = 1; j <= 2; ++j) {
    if (s.ShipHit[j] == 0) continue;
    s.Score = s.Score + 5;
    s.Kills = s.Kills + 1;
    s.ShipY[j] = 1000;
    s.ShipHit[j] = 0;
  }
  // Ships, shots, rings and panel contents vanish with the background.
  s.GameRunning = 0;
  s.machine.LoadScreen("gameback.gra");
  ShowStatus(s, "All");
  DrawShip(s, 0);
  s.GameRunning = 1;
}

}  // namespace

void EnemyNearPlayer(SharedState& s, int j) {
  int p = s.ShipY[0];
  if (s.ShipY[j] - 15 <= p && s.ShipY[j] + 14 >= p) {
    // A collision: the enemy explodes too, and its explosion's end counts
    // one more kill.
    s.Damage = 1000;
    CheckEnergy(s);
    s.Kills = s.Kills + 1;
    s.ShipHit[j] = 1;
    s.BlastRadius = -1;
  } else if (s.ShipY[j] + 14 <= p && s.ShotActive[j] == 0 && s.ShipHit[j] == 0) {
    s.ShotX[j] = s.ShipX[j];
    s.ShotY[j] = s.ShipY[j] + 15;
    s.ShotActive[j] = 1;
    SoundEffect(s, "EnemyFire");
  }
}

void MoveShots(SharedState& s) {
  if (s.ShotActive[0] != 0) MovePlayerShot(s);
  for (int k = 1; k <= 2; ++k)
    if (s.ShotActive[k] != 0) MoveEnemyShot(s, k);
}

void CheckEnergy(SharedState& s) {
  if (s.Damage > 44) {
    s.ShipHit[0] = 1;
    s.BlastRadius = -1;
    s.GameRunning = 0;
    s.Lives = s.Lives - 1;
  }
  ShowStatus(s, "Energie");
}

void ExplosionStep(SharedState& s) {
  if (s.BlastRadius < 0) {
    SoundEffect(s, "Explode");
    s.BlastColour = 255;
    s.BlastRadius = 0;
  } else if (s.BlastRadius <= 20) {
    DrawRings(s);
  } else {
    EndExplosion(s);
  }
}

}  // namespace orv
