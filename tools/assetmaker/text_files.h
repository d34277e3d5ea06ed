#pragma once
// The game's text files, made from UTF-8 sources that are easy to edit:
// the manual, the credits, the closing text screen, the hall of fame and
// the keyboard setting. Texts are converted to code page 437; a character
// the code page lacks, or one the files cannot carry, fails the build.

#include <string>
#include <vector>

namespace orv::assets {

// One record of the manual, the credits and the closing screen: column,
// row, colour and text, the text in code page 437.
struct TextRecord {
  int column = 1;
  int row = 1;
  int colour = 7;
  std::string text;
};

// Records as the game reads them: `column,row,colour,"text"` and CR LF.
std::string FormatRecords(const std::vector<TextRecord>& records);

// manual.txt: pages of at most 24 lines, each `colour|text` of at most 40
// characters; a line that starts with "===" begins a new page; '#' starts a
// comment line. Each page is filled up to 24 records with empty lines, and
// each text with blanks to the full 40 columns: the viewer prints its first
// page over the menu without clearing it, and only whole rows cover what
// the menu left there. (A line of 40 fills its row; its line end then moves
// down once, as after a shorter one.)
std::vector<TextRecord> ParseManual(const std::string& source, const std::string& path);

// A screen drawn as text: each line of the source is a screen row (comment
// lines, starting with '#', do not count), "{n}" switches to colour n, and
// each stretch of text (of one colour, and without four blanks in a row)
// becomes a record at the column where it starts.
struct ScreenLayout {
  int columns;       // 40 or 80
  int last_row;      // the lowest row a record may use
  int max_colour;    // 255 on the graphics screen, 31 on the text screen
};
std::vector<TextRecord> ParseScreenText(const std::string& source, const std::string& path,
                                        const ScreenLayout& layout);

// credits.dat: exactly 24 records on the 40 x 25 grid; record n is drawn in
// colour n + 15, which is what its colour field says. Missing records are
// empty texts.
std::vector<TextRecord> MakeCredits(const std::string& source, const std::string& path);

// fwrem.dat: the closing text screen, 80 x 25 in colours 0 to 31. Row 5
// from column 10 is where the game reports the time played: it must stay free.
std::vector<TextRecord> MakeClosingScreen(const std::string& source, const std::string& path);

// highscre.dat: seven lines `name|score`, best first. Written as the game
// writes it: every character code c as c*c, then the score, each number
// with its sign position and a trailing blank, no line break at all.
std::string MakeHighScores(const std::string& source, const std::string& path);

// setup.dat: the shift flags under which the arrow keys are bound (0 for
// the keypad's arrows, 128 for the separate arrow keys).
std::string MakeSetup(const std::string& source, const std::string& path);

}  // namespace orv::assets
