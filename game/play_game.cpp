// One game from the first screen to the hall-of-fame check: the set-up,
// the game loop with its three timed steps, the level changes and the end.

#include "frontend/frontend.h"
#include "game/game.h"
#include "program/program.h"

namespace orv {

void ResetGame(SharedState& s) {
  s.GameRunning = 0;
  for (int i = 0; i <= 2; ++i) {
    s.ShipY[i] = 1000;
    s.ShipHit[i] = 0;
    s.ShotActive[i] = 0;
  }
  s.BlastOffsetX[0] = 8;
  s.BlastOffsetY[0] = 9;
  s.BlastOffsetX[1] = 15;
  s.BlastOffsetY[1] = 7;
  s.BlastOffsetX[2] = 15;
  s.BlastOffsetY[2] = 7;
  s.Level = 1;
  s.Score = 0;
  s.Bombs = 3;
  s.GameOver = 0;
  s.Kills = 0;
  s.EnemiesThisLevel = 0;
  s.Damage = 0;
  s.Lives = 4;
}

namespace {

void SetUpGame(SharedState& s) {
  s.ShotStepTime = 0;
  s.BlastStepTime = 0;
  s.BlastColour = 0;
  ScreenEffect(s, "Circle1", 0);
  ResetGame(s);
  DrawPlayfield(s);
  ShowStatus(s, "All");  // still four lives: three reserve ships under the message
  s.Lives = s.Lives - 1;
  ShowMessage(s, "Lives");
  ShowStatus(s, "Lives");
  DrawShip(s, 0);
  EnableGameKeys(s);
  s.GameRunning = 1;
}

// An enemy steps one row (or starts anew) when 0.04 s have passed since
// its last step; then, stepped or not, it may fire or collide.
void EnemyTurn(SharedState& s, int j) {
  Machine& m = s.machine;
  float now = m.Timer();
  if (s.ShipHit[j] == 0 && now - s.EnemyStepTime[j] >= 0.04f) {
    if (s.ShipY[j] >= 156) s.ShipY[j] = 1000;
    s.ShipY[j] = s.ShipY[j] + 1;
    DrawShip(s, j);
    if (s.EnemiesThisLevel >= 15) NextLevel(s);
    s.EnemyStepTime[j] = m.Timer();
  }
  if (s.ShipX[0] >= s.ShipX[j] - 18 && s.ShipX[0] <= s.ShipX[j] + 30 && s.ShipHit[0] == 0)
    EnemyNearPlayer(s, j);
}

void ShotsTurn(SharedState& s) {
  Machine& m = s.machine;
  float now = m.Timer();
  bool flying = s.ShotActive[0] != 0 || s.ShotActive[1] != 0 || s.ShotActive[2] != 0;
  if (flying && now - s.ShotStepTime > 0.05f) {
    MoveShots(s);
    s.ShotStepTime = m.Timer();
  }
}

void ExplosionTurn(SharedState& s) {
  Machine& m = s.machine;
  float now = m.Timer();
  bool hit = s.ShipHit[0] != 0 || s.ShipHit[1] != 0 || s.ShipHit[2] != 0;
  if (hit && now - s.BlastStepTime > 0.01f) {
    ExplosionStep(s);
    s.BlastStepTime = m.Timer();
  }
}

void EndGame(SharedState& s) {
  s.machine.ResetViewport();
  DisableGameKeys(s);
  HallOfFame(s, "Check");
  ScreenEffect(s, "Circle1", 0);
}

}  // namespace

void EnableGameKeys(SharedState& s) {
  for (int slot = kFirstGameSlot; slot <= kLastGameSlot; ++slot) s.machine.EnableKey(slot);
}

void DisableGameKeys(SharedState& s) {
  for (int slot = kFirstGameSlot; slot <= kLastGameSlot; ++slot) s.machine.DisableKey(slot);
}

void PlayGame(SharedState& s) {
  SetUpGame(s);
  if (s.Observer) s.Observer->GameStarted(s);
  // The loop never waits: it polls the clock, and the machine puts it to
  // sleep until the next clock tick when a pass finds nothing due.
  do {
    EnemyTurn(s, 1);
    EnemyTurn(s, 2);
    ShotsTurn(s);
    ExplosionTurn(s);
  } while (s.GameOver == 0);
  if (s.Observer) s.Observer->GameOver(s);
  EndGame(s);
}

void NextLevel(SharedState& s) {
  if (s.Level < 9) {
    s.Level = s.Level + 1;
    s.EnemiesThisLevel = 0;
    ShowStatus(s, "Misc");
  } else if (s.GameOver == 0) {
    // Won. The level's count is not reset, so the other enemy's step in
    // the same pass would count as a 15th start again: the game is won once.
    SoundEffect(s, "Won");
    ShowMessage(s, "Won");
    s.GameOver = 1;
  }
}

}  // namespace orv
