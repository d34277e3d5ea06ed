#pragma once
// Hall-of-fame files (highscre.dat) in the layout of
// frontend/high_score_file.h, their numbers written as the game writes
// them: a sign position (a blank, or the minus sign), the digits, one blank.

#include <string>
#include <vector>

#include "frontend/high_score_file.h"

namespace orv {

// The entries' names (filled with blanks to their full length) and scores, best first.
inline std::string HighScoreFile(const std::vector<std::string>& names,
                                 const std::vector<int>& scores) {
  auto number = [](int v) {
    return std::string(v < 0 ? "" : " ").append(std::to_string(v)).append(" ");
  };
  std::string file;
  for (int p = 0; p < high_scores::kEntries; ++p) {
    std::string name = names[p];
    name.resize(high_scores::kNameLength, ' ');
    for (unsigned char c : name) file += number(high_scores::StoredCharacter(c));
    file += number(scores[p]);
  }
  return file;
}

// Seven blank names, each with `score`.
inline std::string BlankNamesHighScores(int score) {
  return HighScoreFile(std::vector<std::string>(high_scores::kEntries, ""),
                       std::vector<int>(high_scores::kEntries, score));
}

// Seven blank names with score 0: a game's score, even 0, takes place 1.
inline std::string BlankHighScores() { return BlankNamesHighScores(0); }

}  // namespace orv
