#pragma once
// The folder a bench that records a run of the game works in.

#include <filesystem>
#include <fstream>

#include "tests/support/high_scores.h"
#include "tests/support/shipped_files.h"

namespace orv {

// Makes `dir` a bench's folder and the current one: the shipped files in
// it, where the program reads them, and in dir/game, a data folder to judge
// runs by; and a hall of fame that no game enters (no name to type).
inline void EnterBenchFolder(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "game");
  CopyShippedFiles(dir / "game");
  CopyShippedFiles(dir);
  std::filesystem::current_path(dir);
  std::ofstream("highscre.dat", std::ios::binary) << BlankNamesHighScores(32767);
}

}  // namespace orv
