// The hall of fame: "Check" enters a finished game's score when it is good
// enough and asks for the player's name; "Show" displays the table until a
// key is pressed.

#include <cmath>

#include "frontend/frontend.h"
#include "frontend/high_score_file.h"
#include "program/program.h"

namespace orv {

namespace {

constexpr int kPlaces = high_scores::kEntries;
constexpr int kNameLength = high_scores::kNameLength;

// Text row of entry i in the table.
int EntryRow(int i) { return 2 * i + 4; }

// The first entry whose score the new one reaches; 0 when it reaches none.
int FindPlace(const SharedState& s) {
  for (int i = 1; i <= kPlaces; ++i)
    if (s.HighScores[i].Score <= s.Score) return i;
  return 0;
}

// Entries i to 6 move down one place; the old entry 7 is lost.
void MakeRoom(SharedState& s, int i) {
  for (int j = kPlaces; j >= i + 1; --j) s.HighScores[j] = s.HighScores[j - 1];
}

// The name is typed over the new entry's old name, on the entry's row.
void EnterName(SharedState& s, int i) {
  TextInput(s, 6, EntryRow(i), kNameLength, ".", 14, "Nothing");
  std::string name = s.EnteredText;
  name.resize(kNameLength, ' ');
  s.HighScores[i].Name = name;
  if (s.Observer) s.Observer->NameEntered(s, name);
}

void CheckScore(SharedState& s) {
  const int i = FindPlace(s);
  if (i == 0) return;
  MakeRoom(s, i);
  s.HighScores[i].Score = s.Score;
  ShowTable(s);
  s.machine.MoveCursor(21, 2);
  s.machine.PrintText(" Please enter your name ", true);
  EnterName(s, i);
  SaveHighScores(s);
}

void ShowScores(SharedState& s) {
  Machine& m = s.machine;
  ShowTable(s);
  m.MoveCursor(21, 2);
  m.PrintText(" Press any key to continue...    ", true);
  m.WaitKey();
  SoundEffect(s, "MenuReturn");
  m.SetTextColour(7);
  ScreenEffect(s, "Circle1", 0);
}

// A disc of rings from the brightest red at its rim to the darkest at its
// centre.
void DrawDisc(Machine& m) {
  float colour = 255.0f;
  for (int r = 200; r >= 1; --r) {
    int index = static_cast<int>(std::nearbyint(colour));
    m.DrawCircle(160, 100, r, index);
    m.DrawCircle(160, 101, r, index);
    colour -= 1.0f;
  }
}

}  // namespace

void HallOfFame(SharedState& s, const std::string& kind) {
  if (kind == "Check") CheckScore(s);
  else if (kind == "Show") ShowScores(s);
  else ErrorHandler(s, "Case else");
}

void ShowTable(SharedState& s) {
  Machine& m = s.machine;
  ScreenEffect(s, "Circle1", 0);
  DrawDisc(m);
  m.SetTextColour(3);
  m.MoveCursor(3, 2);
  m.PrintText(" Hall of Fame", true);
  // Opaque blanks paint a black bar across the disc for each entry.
  for (int i = 1; i <= kPlaces; ++i) {
    m.MoveCursor(EntryRow(i), 5);
    m.PrintText(std::string(30, ' '), true);
  }
  for (int i = 1; i <= kPlaces; ++i) {
    const HighScoreEntry& entry = s.HighScores[i];
    m.MoveCursor(EntryRow(i), 6);
    m.PrintText(entry.Name, true);
    // Right-aligned: the last digit in column 34, the trailing blank in 35.
    const int width = static_cast<int>(FormatNumber(entry.Score).size());
    m.MoveCursor(EntryRow(i), 35 - width);
    m.PrintNumber(entry.Score, true);
  }
}

}  // namespace orv
