#pragma once
// Game play: the game loop, the player's controls, the ships, the status
// panel, the messages and the combat routines.

#include <string>

#include "program/state.h"

namespace orv {

// The key slots of the game: the four arrows, Ctrl, Alt, Space and Esc.
inline constexpr int kFirstGameSlot = 15;
inline constexpr int kLastGameSlot = 22;

void PlayGame(SharedState& s);
// Every value of a game back to its start, four lives included (the set-up
// takes one for the ship in play before its first message); the enemies'
// step times are the only values a game keeps from the one before.
void ResetGame(SharedState& s);
void DrawPlayfield(SharedState& s);
void NextLevel(SharedState& s);

// EnableKey / DisableKey for the game's slots, in slot order.
void EnableGameKeys(SharedState& s);
void DisableGameKeys(SharedState& s);

// Key handlers of slots 15 to 22.
void OnUp(SharedState& s);
void OnDown(SharedState& s);
void OnLeft(SharedState& s);
void OnRight(SharedState& s);
void OnFire(SharedState& s);
void OnBomb(SharedState& s);
void OnPause(SharedState& s);
void OnEscape(SharedState& s);

void DrawShip(SharedState& s, int who);
void StartEnemy(SharedState& s, int j);

void ShowStatus(SharedState& s, const std::string& kind);
void ShowMessage(SharedState& s, const std::string& kind);

void EnemyNearPlayer(SharedState& s, int j);
void MoveShots(SharedState& s);
void CheckEnergy(SharedState& s);
void ExplosionStep(SharedState& s);

}  // namespace orv
