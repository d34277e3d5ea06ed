// highscre.dat: for each of the seven entries, the 20 character codes of
// its name, each squared and written as a single-precision number, then its
// score as a 16-bit integer. Every number is a sign position, its digits and
// one blank; there is no line break anywhere.
//
// The channel keeps what is written until it is closed and then replaces
// the old file in one step, so a failed save leaves the old table whole.

#include "frontend/frontend.h"

namespace orv {

void SaveHighScores(SharedState& s) {
  Machine& m = s.machine;
  m.OpenFile("highscre.dat", FileMode::Write, 1);
  for (int i = 1; i <= 7; ++i) {
    const HighScoreEntry& entry = s.HighScores[i];
    for (char ch : entry.Name) {
      const int c = static_cast<unsigned char>(ch);
      m.WriteItem(1, static_cast<float>(c * c));
    }
    m.WriteItem(1, entry.Score);
  }
  m.CloseFile(1);
}

}  // namespace orv
