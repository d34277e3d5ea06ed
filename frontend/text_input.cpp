// One line of text typed at a fixed place of the screen, echoed as it is
// typed over a field of fill characters. Only the end of the text can be
// edited (Backspace); Enter takes the text once it holds a character.

#include "frontend/frontend.h"
#include "frontend/next_key.h"

namespace orv {

namespace {

constexpr int kBackspace = 8;

bool IsLetterOrDigit(int c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether a typed code may join the text in the given mode: letters and
// digits always; blanks, punctuation and the codes up to 175 unless only a
// file name may be typed.
bool Accepted(int c, const std::string& mode) {
  if (IsLetterOrDigit(c)) return true;
  return c >= 32 && c <= 175 && mode != "FileName";
}

}  // namespace

void TextInput(SharedState& s, int column, int row, int maximum_length,
               const std::string& fill, int colour, const std::string& mode) {
  Machine& m = s.machine;
  // The field is marked with the fill's first character; without one there
  // is nothing to mark it with.
  if (fill.empty()) Fail(kIllegalFunctionCall);
  const char fill_character = fill[0];

  s.EnteredText.clear();
  int count = 0;
  m.SetTextColour(colour);
  if (fill != " ") {
    m.MoveCursor(row, column);
    m.PrintText(std::string(maximum_length, fill_character), true);
  }

  for (;;) {
    // An extended key (NUL and a scan code) gives code 0 and is ignored.
    const int c = static_cast<unsigned char>(NextKey(m)[0]);
    if (c == kBackspace) {
      if (count == 0) continue;
      --count;
      s.EnteredText.resize(count);
      m.MoveCursor(row, column);
      m.PrintText(s.EnteredText + fill_character, true);
    } else if (c == kEnterCode) {
      if (count > 0) return;
    } else if (Accepted(c, mode) && count < maximum_length) {
      ++count;
      s.EnteredText += static_cast<char>(c);
      m.MoveCursor(row, column);
      m.PrintText(s.EnteredText, true);
    }
  }
}

}  // namespace orv
