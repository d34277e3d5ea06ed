#pragma once
// Everything the program's routines share: the arrays of the main sequence
// with their own index ranges, the game state, the hall of fame, and the
// few scalars of the stages. One object, owned by the main sequence and
// created fresh by tests; every routine takes it and reads it afresh.

#include <array>
#include <cstdint>
#include <string>

#include "frontend/high_score_file.h"
#include "platform/core/indexed_array.h"
#include "platform/machine/machine.h"

namespace orv {

struct SharedState;

// Told of the moments of every game, for whoever reports on a run (the
// verdict of a replay); the game itself has none. It may read the state and
// Machine::TimerReading, and must change nothing: no machine operation, so
// that the run goes exactly as without it.
class GameObserver {
 public:
  virtual ~GameObserver() = default;
  // The game is set up: the player's ship is on the playfield.
  virtual void GameStarted(const SharedState& s) = 0;
  // The game loop has ended (lost, won or Esc); the hall of fame comes next.
  virtual void GameOver(const SharedState& s) = 0;
  // The game's score went into the hall of fame under `name`, as stored.
  virtual void NameEntered(const SharedState& s, const std::string& name) = 0;
};

struct HighScoreEntry {
  std::string Name = std::string(high_scores::kNameLength, ' ');  // always of that length
  int16_t Score = 0;
};

struct SharedState {
  explicit SharedState(Machine& machine);

  Machine& machine;

  // ---- The arrays, allocated in this order, zero-filled ----
  // MenuMarkImage[n - 1] and MenuItemImage[n - 1] are the images of menu
  // entry n; their ranges join without gaps, as menufont.ary fills them.
  std::array<ImageArray, 4> MenuMarkImage;
  std::array<ImageArray, 4> MenuItemImage;
  IndexedArray<int16_t> BlastOffsetY{0, 2};
  ImageArray PlayerImage{0, 153};
  ImageArray Enemy1Image{154, 388};
  ImageArray Enemy2Image{389, 623};
  ImageArray ScratchImage{1, 1};
  ImageArray Enemy1Strips{72, 3077};
  ImageArray Enemy2Strips{72, 3077};
  IndexedArray<int16_t> ShipHit{0, 2};
  IndexedArray<int16_t> ShotActive{0, 2};
  IndexedArray<int16_t> ShipY{0, 2};
  IndexedArray<int16_t> ShipX{0, 2};
  IndexedArray<int16_t> ShotY{0, 2};
  IndexedArray<int16_t> ShotX{0, 2};
  IndexedArray<int16_t> BlastOffsetX{0, 2};
  IndexedArray<float> EnemyStepTime{1, 2};
  IndexedArray<HighScoreEntry> HighScores{1, high_scores::kEntries};

  // ---- The game state ----
  int16_t GameRunning = 0;
  int16_t GameOver = 0;
  int16_t Bombs = 0;
  int16_t BlastRadius = 0;
  int16_t Score = 0;
  int16_t Level = 0;
  int16_t Kills = 0;
  int16_t EnemiesThisLevel = 0;
  int16_t Damage = 0;
  int16_t Lives = 0;
  // Values of PlayGame that last for a whole game; its combat steps use them.
  float ShotStepTime = 0;
  float BlastStepTime = 0;
  int16_t BlastColour = 0;

  // ---- The stages ----
  float StartTime = 0;
  std::string EnteredText;
  int16_t MenuPosition = 0;

  // Set by LoadResources once the program-wide error trap is installed;
  // from then on every run-time error ends on the error screen.
  bool ErrorTrapInstalled = false;
  // The number of the run-time error that the trap caught.
  int ErrorNumber = 0;

  // None in the game; set by whoever reports on a run.
  GameObserver* Observer = nullptr;
};

// Element n of the image array whose range holds n, for the files that
// fill several arrays by a running element number.
int16_t& MenuFontElement(SharedState& s, int n);
int16_t& ShipsElement(SharedState& s, int n);

}  // namespace orv
