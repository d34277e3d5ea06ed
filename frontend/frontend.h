#pragma once
// The front end: main menu, sound effects, hall of fame, text entry, manual.

#include <string>

#include "program/state.h"

namespace orv {

void MainMenu(SharedState& s);
void DrawMenuRings(SharedState& s);
void DrawMenu(SharedState& s);

void SoundEffect(SharedState& s, const std::string& kind);

void HallOfFame(SharedState& s, const std::string& kind);
void ShowTable(SharedState& s);
void ReadHighScores(SharedState& s);
void SaveHighScores(SharedState& s);

void TextInput(SharedState& s, int column, int row, int maximum_length,
               const std::string& fill, int colour, const std::string& mode);

void Manual(SharedState& s);

}  // namespace orv
