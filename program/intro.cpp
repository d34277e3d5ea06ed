// The intro: the maker's logo, the presents screen and the title screen,
// each with the intro tune (the title twice); any key ends it at once.

#include "program/program.h"

namespace orv {

namespace {

// The built-in note list: three lines of items, 35 music strings.
constexpr const char* kNoteList[35] = {
    "e", "a", "c", "a", "e", "a", "c", "a", "d", "g", "b", "g", "d", "g", "b", "g", "c",
    "f", "a", "f", "c", "f", "a", "f", "d", "f", "a", "f", "d", "f", "a", "f", "e", "g",
    "bg+eg+bg",
};

using NoteArray = IndexedArray<std::string>;

// Plays the 35 notes once in the octave set before. The last two notes are
// queued in the background, so the tune goes on under what follows. Returns
// false when a key ended the intro (after its closing wipe).
bool PlayIntroTune(SharedState& s, const NoteArray& intro_notes) {
  Machine& m = s.machine;
  m.PlayMusic("T255 L8 MF");
  for (int i = 1; i <= 35; ++i) {
    if (i == 34) m.PlayMusic("Mb");
    m.PlayMusic(intro_notes[i]);
    if (!m.ReadKey().empty()) {
      ScreenEffect(s, "Circle1", 0);
      return false;
    }
  }
  return true;
}

}  // namespace

void Intro(SharedState& s) {
  Machine& m = s.machine;
  // Filled afresh at every start, so the closing note never accumulates.
  NoteArray intro_notes(1, 35);
  for (int i = 1; i <= 35; ++i) intro_notes[i] = kNoteList[i - 1];

  ScreenEffect(s, "Line", 0);
  m.LoadScreen("tamvelin.gra", 0);
  m.PlayMusic("O2");
  if (!PlayIntroTune(s, intro_notes)) return;
  ScreenEffect(s, "Circle1", 0);
  m.LoadScreen("presents.gra", 0);
  m.PlayMusic("O4");
  if (!PlayIntroTune(s, intro_notes)) return;
  ScreenEffect(s, "Circle1", 0);
  m.LoadScreen("orvantis.gra", 0);
  m.PlayMusic("O1");
  if (!PlayIntroTune(s, intro_notes)) return;
  intro_notes[35] += "+l4a";
  m.PlayMusic("O3");
  if (!PlayIntroTune(s, intro_notes)) return;
  ScreenEffect(s, "Circle1", 0);
}

}  // namespace orv
