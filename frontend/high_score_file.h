#pragma once
// The hall of fame's layout and its file, highscre.dat, which keeps it
// between runs: seven entries, the best first, each a name of exactly 20
// characters and a 16-bit score. For each entry the file holds the 20
// character codes of the name, each squared, then the score: 21 numbers
// an entry, 147 in all. The program, the front end, the asset maker and
// the tests all take the layout from here.

#include <cmath>

namespace orv::high_scores {

inline constexpr const char* kFileName = "highscre.dat";
inline constexpr int kEntries = 7;
inline constexpr int kNameLength = 20;
inline constexpr int kNumbersPerEntry = kNameLength + 1;
inline constexpr int kNumbers = kEntries * kNumbersPerEntry;

// The number that stands for a name character in the file: its code squared.
constexpr int StoredCharacter(unsigned char code) { return code * code; }

// The character code a stored number stands for: the nearest integer to
// its square root (halves to even), for a number that is not negative.
inline int CharacterCode(double stored) {
  return static_cast<int>(std::nearbyint(std::sqrt(stored)));
}

}  // namespace orv::high_scores
