#pragma once
// Hall-of-fame files (highscre.dat) for whole runs of the program.

#include <string>

namespace orv {

// Seven blank names, each with `score`: every name character is written as
// the square of its code (1024 for a blank), then the score.
inline std::string BlankNamesHighScores(int score) {
  std::string file;
  for (int i = 0; i < 7; ++i) {
    for (int j = 0; j < 20; ++j) file += " 1024 ";
    file.append(" ").append(std::to_string(score)).append(" ");
  }
  return file;
}

// Seven blank names with score 0: a game's score, even 0, takes place 1.
inline std::string BlankHighScores() { return BlankNamesHighScores(0); }

}  // namespace orv
