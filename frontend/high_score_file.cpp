// highscre.dat (layout: frontend/high_score_file.h): each squared character
// code is written as a single-precision number, each score as a 16-bit
// integer. Every number is a sign position, its digits and one blank; there
// is no line break anywhere.
//
// The channel keeps what is written until it is closed and then replaces
// the old file in one step, so a failed save leaves the old table whole.

#include "frontend/frontend.h"
#include "frontend/high_score_file.h"

namespace orv {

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
}

}  // namespace orv
