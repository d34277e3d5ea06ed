// Reading music strings and working out what their notes queue.

#include "platform/sound/music.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/core/errors.h"

namespace orv {

namespace {

// Octave 6, from C to B.
constexpr int kOctaveSix[12] = {4186, 4435, 4699, 4978, 5274, 5588,
                                5920, 6272, 6645, 7040, 7459, 7902};

// Characters of a music string, with blanks skipped and small letters
// read as capitals.
class MusicText {
 public:
  explicit MusicText(const std::string& text) : text_(text) {}

  bool AtEnd() {
    SkipBlanks();
    return at_ >= text_.size();
  }
  char Peek() {
    SkipBlanks();
    // A zero stands for the end: Next does not move past it, and it matches no digit, command or
    // mode letter, so a string that breaks off after M is refused in ReadMode.
    if (at_ >= text_.size()) return '\0';
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[at_])));
  }
  char Next() {
    char c = Peek();
    if (c) ++at_;
    return c;
  }
  bool Accept(char c) {
    if (Peek() != c) return false;
    ++at_;
    return true;
  }

  // A number, when digits follow: at most 4 digits, or 5 at the end of
  // the string.
  std::optional<int> Number() {
    // Peek passes over blanks, so digits may stand apart: "1 2" reads as 12. Without a digit only
    // blanks are passed, and the caller decides what a missing number means.
    if (!std::isdigit(static_cast<unsigned char>(Peek()))) return std::nullopt;
    int value = 0;
    int digits = 0;
    while (std::isdigit(static_cast<unsigned char>(Peek()))) {
      // Checked before the digit is added, so value stays at 99999 or less and cannot overflow.
      if (++digits > 5) Fail(kIllegalFunctionCall);
      value = value * 10 + (Next() - '0');
    }
    if (digits == 5 && !AtEnd()) Fail(kIllegalFunctionCall);
    return value;
  }
  // The number a command needs, in its range.
  int Number(int lowest, int highest) {
    std::optional<int> n = Number();
    if (!n || *n < lowest || *n > highest) Fail(kIllegalFunctionCall);
    return *n;
  }
  int Dots() {
    int dots = 0;
    while (Accept('.')) ++dots;
    return dots;
  }

 private:
  void SkipBlanks() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }
  const std::string& text_;
  size_t at_ = 0;
};

int Semitone(char letter) {
  static constexpr int kFromA[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  return kFromA[letter - 'A'];
}

// A note letter, its sharp or flat, its length and dots.
MusicNote ReadNote(char letter, MusicText& text, const MusicState& state) {
  int semitone = Semitone(letter);
  if (text.Accept('#') || text.Accept('+')) {
    // For B the refusal also keeps the table index in range: raised, it would be 12, as a lowered
    // C below would be -1.
    if (letter == 'B' || letter == 'E') Fail(kIllegalFunctionCall);
    ++semitone;
  } else if (text.Accept('-')) {
    if (letter == 'C' || letter == 'F') Fail(kIllegalFunctionCall);
    --semitone;
  }
  std::optional<int> length = text.Number();
  if (length && *length > 64) Fail(kIllegalFunctionCall);
  MusicNote note;
  note.frequency = NoteFrequency(state.octave, semitone);
  // A length of 0 counts as none given, so C0 lasts as long as a plain C, and no 0 from the string
  // reaches the division in NoteParts.
  note.length = length.value_or(0) == 0 ? state.length : *length;
  note.dots = text.Dots();
  return note;
}

void ReadMode(MusicText& text, MusicState& state) {
  using A = MusicState::Articulation;
  switch (text.Next()) {
    case 'F': state.background = false; break;
    case 'B': state.background = true; break;
    case 'N': state.articulation = A::Normal; break;
    case 'L': state.articulation = A::Legato; break;
    case 'S': state.articulation = A::Staccato; break;
    default: Fail(kIllegalFunctionCall);
  }
}

}  // namespace

int NoteFrequency(int octave, int semitone) {
  int shift = 6 - octave;
  int value = kOctaveSix[semitone];
  // Returning here keeps shift - 1 from going negative below. For C in octave 4, 4186 >> 2 is 1046
  // and the last bit shifted out is 1, which gives 1047.
  if (shift == 0) return value;
  // Shifted right, rounded half up by the last bit shifted out.
  return (value >> shift) + ((value >> (shift - 1)) & 1);
}

void ReadMusic(const std::string& music, MusicState& state,
               const std::function<void(const MusicNote&)>& play) {
  MusicText text(music);
  while (!text.AtEnd()) {
    char command = text.Next();
    switch (command) {
      case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G':
        play(ReadNote(command, text, state));
        break;
      case 'O': state.octave = text.Number(0, 6); break;
      case '>': state.octave = std::min(state.octave + 1, 6); break;
      case '<': state.octave = std::max(state.octave - 1, 0); break;
      case 'L': state.length = text.Number(1, 64); break;
      case 'T': state.tempo = text.Number(32, 255); break;
      case 'N': {
        int number = text.Number(0, 84);
        MusicNote note;
        // Notes count from 1, the C of octave 0: 46 gives octave 3 and semitone 9, which is 880
        // Hz, and 84 gives the B of octave 6. For 0 the frequency stays 0, a rest of the current
        // default length.
        if (number > 0) note.frequency = NoteFrequency((number - 1) / 12, (number - 1) % 12);
        note.length = state.length;
        note.dots = text.Dots();
        play(note);
        break;
      }
      case 'P': {
        MusicNote rest;
        rest.length = text.Number(0, 64);
        rest.dots = text.Dots();
        // P0 is accepted but hands nothing on, as NoteParts would divide by its length.
        if (rest.length > 0) play(rest);
        break;
      }
      case 'M': ReadMode(text, state); break;
      default: Fail(kIllegalFunctionCall);
    }
  }
}

std::vector<QueuedPart> NoteParts(const MusicNote& note, const MusicState& state) {
  int whole = 96000 / (state.tempo * note.length);
  if (whole == 0) return {};
  // Each dot adds half of what was added before it: tempo 120 and length 4 give 200, and two dots
  // make that 200 + 100 + 50 = 350.
  int added = whole;
  for (int dot = 0; dot < note.dots; ++dot) {
    added /= 2;
    whole += added;
    if (whole > 65535) Fail(kIllegalFunctionCall);
  }

  // An entry of t lasts t + t / 2 queue ticks.
  auto ticks = [](int t) { return std::min(t + t / 2, 65535); };
  if (note.frequency == 0) return {{SoundKind::Rest, 0, ticks(whole)}};

  int tone = whole;
  int gap = 0;
  switch (state.articulation) {
    // Both shares round down: 200 splits into 175 and 25, queued as 262 and 37 ticks.
    case MusicState::Articulation::Normal: tone = whole * 7 / 8; gap = whole / 8; break;
    case MusicState::Articulation::Staccato: tone = whole * 3 / 4; gap = whole / 4; break;
    case MusicState::Articulation::Legato: break;
  }
  // A whole of 1 leaves a tone of 0 after rounding, hence the least of 1; a gap that rounds to 0
  // is left out.
  std::vector<QueuedPart> parts{{SoundKind::Tone, note.frequency, ticks(std::max(tone, 1))}};
  if (gap > 0) parts.push_back({SoundKind::Gap, 0, ticks(gap)});
  return parts;
}

}  // namespace orv
