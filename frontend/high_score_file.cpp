// highscre.dat (layout: frontend/high_score_file.h): each squared character
// code is written as a single-precision number, each score as a 16-bit
// integer. Every number is a sign position, its digits and one blank; there
// is no line break anywhere. The table is read at the start, and again
// after a save that merged another copy's entries into it.
//
// The channel keeps what is written until it is closed and then replaces
// the old file in one step, so a failed save leaves the old table whole.

#include "frontend/frontend.h"
#include "frontend/high_score_file.h"

namespace orv {

namespace {

// Each name character is stored as the square of its code.
char NameCharacter(int16_t stored) {
  if (stored < 0) Fail(kIllegalFunctionCall);  // no square root of a negative number
  return static_cast<char>(static_cast<uint8_t>(high_scores::CharacterCode(stored)));
}

}  // namespace

void ReadHighScores(SharedState& s) {
  Machine& m = s.machine;
  m.OpenFile(high_scores::kFileName, FileMode::Read, 1);
  for (int p = 1; p <= high_scores::kEntries; ++p) {
    std::string name;
    for (int c = 0; c < high_scores::kNameLength; ++c) {
      int16_t v = 0;
      m.ReadItem(1, v);
      name += NameCharacter(v);
    }
    s.HighScores[p].Name = name;
    m.ReadItem(1, s.HighScores[p].Score);
  }
  m.CloseFile(1);
}

void SaveHighScores(SharedState& s) {
  Machine& m = s.machine;
  m.OpenFile(high_scores::kFileName, FileMode::Write, 1);
  for (int i = 1; i <= high_scores::kEntries; ++i) {
    const HighScoreEntry& entry = s.HighScores[i];
    for (char c : entry.Name) {
      const int stored = high_scores::StoredCharacter(static_cast<unsigned char>(c));
      m.WriteItem(1, static_cast<float>(stored));
    }
    m.WriteItem(1, entry.Score);
  }
  m.CloseFile(1);
  // Another copy of the game saved its table meanwhile, and the file now
  // holds the best of both: the hall of fame shows the table as saved.
  if (m.LastSaveMerged()) ReadHighScores(s);
}

}  // namespace orv
