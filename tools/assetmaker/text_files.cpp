// The game's text files, made from their UTF-8 sources in code page 437.

#include "tools/assetmaker/text_files.h"

#include <sstream>

#include "frontend/high_score_file.h"
#include "platform/display/cp437.h"
#include "tools/assetmaker/indexed_png.h"

namespace orv::assets {

namespace {

// Turns editable UTF-8 sources into the strings and records of the game's text files. Each maker
// splits its source with Lines, skips '#' lines, and passes texts through ToCodePage and numbers
// through ParseNumber, which refuse bad input with the path and line number. The manual, credits
// and closing screen come out as TextRecords, which FormatRecords then writes as text; the scores
// and the setting come out as finished strings. MakeCredits and MakeClosingScreen share
// ParseScreenText and add their own limits to its result. Nothing here reads or writes a file:
// `path` serves the messages alone.
constexpr int kManualPageLines = 24;
constexpr int kManualColumns = 40;
constexpr int kCreditRecords = 24;
// Text separated by this many blanks or more is two stretches, two records.
const std::string kStretchGap = "    ";

struct SourceLine {
  int number;  // 1-based line of the source file, for messages
  std::string text;
};

// Numbers every line, comments and blank ones included, so that messages match what an editor
// shows. A CR before the line end is dropped, which lets CR LF sources work too.
std::vector<SourceLine> Lines(const std::string& source) {
  std::vector<SourceLine> lines;
  std::istringstream in(source);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back({number, line});
  }
  return lines;
}

// Being noreturn, it lets callers go on without an else: after a refusal the code below is not
// reached.
[[noreturn]] void Refuse(const std::string& path, int line, const std::string& why) {
  throw ToolError(path + ":" + std::to_string(line) + ": " + why);
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Strips blanks only; a tab stays and counts as text. For "  ab " the first and last characters
// kept are at 2 and 3, so 2 characters are copied.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Converts to code page 437 and makes sure the text survives the file: no
// control codes (a byte 26 would end the file, line ends would split the
// record) and no quote (the text is written between quotes).
std::string ToCodePage(const std::string& utf8, const std::string& path, int line) {
  std::optional<std::string> text = Utf8ToCp437(utf8);
  if (!text) Refuse(path, line, "a character that code page 437 lacks (or broken UTF-8)");
  for (unsigned char c : *text) {
    if (c < 32) Refuse(path, line, "a character that stands for a control code in code page 437");
    if (c == '"') Refuse(path, line, "a double quote, which a text item cannot hold");
  }
  return *text;
}

// Accepts one whole number with blanks around it, both limits included, and refuses the line
// otherwise.
int ParseNumber(const std::string& field, const std::string& path, int line, int lo, int hi,
                const std::string& what) {
  std::string s = Trim(field);
  size_t used = 0;
  long v = 0;
  try {
    v = std::stol(s, &used);
  } catch (...) {
    // Text without digits and numbers too large for a long both end here. stol also stops quietly
    // at a stray character: "12x" gives used = 2 against a size of 3 and is refused below.
    used = 0;
  }
  if (s.empty() || used != s.size()) Refuse(path, line, what + " is not a whole number");
  if (v < lo || v > hi) {
    Refuse(path, line, what + " must lie in " + std::to_string(lo) + " to " + std::to_string(hi));
  }
  return int(v);
}

bool IsComment(const std::string& line) { return !line.empty() && line[0] == '#'; }

// A number as the game writes it: sign position, digits, one blank.
std::string GameNumber(long v) {
  // 5 becomes " 5 " and -5 becomes "-5 ".
  return std::string(v < 0 ? "-" : " ").append(std::to_string(v < 0 ? -v : v)).append(" ");
}

}  // namespace

// Texts are put between the quotes without escaping, so they must hold no quote or line end;
// ToCodePage sees to that for parsed texts.
std::string FormatRecords(const std::vector<TextRecord>& records) {
  std::string out;
  for (const TextRecord& r : records) {
    out += std::to_string(r.column) + "," + std::to_string(r.row) + "," +
           std::to_string(r.colour) + ",\"" + r.text + "\"\r\n";
  }
  return out;
}

std::vector<TextRecord> ParseManual(const std::string& source, const std::string& path) {
  // One page is open from the start, so a "===" before any text leaves the first page blank, and
  // one at the very end adds a blank page.
  std::vector<std::vector<TextRecord>> pages(1);
  for (const SourceLine& line : Lines(source)) {
    if (IsComment(line.text)) continue;
    if (line.text.rfind("===", 0) == 0) {
      pages.emplace_back();
      continue;
    }
    size_t bar = line.text.find('|');
    if (bar == std::string::npos) {
      // A blank line without a bar takes up no row; an empty row on the page is written as a lone
      // "|".
      if (Trim(line.text).empty()) continue;
      Refuse(path, line.number, "a manual line is written `colour|text`");
    }
    TextRecord r;
    std::string text = ToCodePage(TrimRight(line.text.substr(bar + 1)), path, line.number);
    std::string colour = line.text.substr(0, bar);
    // A bare "|" gets colour 0, but a text without a colour goes to ParseNumber and is refused.
    r.colour = Trim(colour).empty() && text.empty()
                   ? 0
                   : ParseNumber(colour, path, line.number, 0, 255, "the colour");
    // Measured after conversion, when a character is one byte; in UTF-8 an accented letter would
    // count twice or more. Trailing blanks are already gone and do not count.
    if (text.size() > kManualColumns) {
      Refuse(path, line.number, "longer than 40 characters: it would wrap on the 40-column screen");
    }
    r.text = text;
    if (int(pages.back().size()) == kManualPageLines) {
      Refuse(path, line.number, "a page holds 24 lines; begin a new one with ===");
    }
    pages.back().push_back(r);
  }
  std::vector<TextRecord> records;
  for (auto& page : pages) {
    // Fills up short pages, so the record for page p, row r (both from 1) is number (p - 1) x 24 +
    // r: page 2 starts at record 25.
    page.resize(kManualPageLines, TextRecord{1, 1, 0, ""});
    for (int i = 0; i < kManualPageLines; ++i) {
      page[i].column = 1;
      page[i].row = i + 1;  // where the line stands once its page is shown
      page[i].text.resize(kManualColumns, ' ');
      records.push_back(page[i]);
    }
  }
  return records;
}

// Works row by row: first the markup is taken out and a colour noted for each character, then the
// plain row is cut into records. Columns are therefore counted without the "{n}" marks.
std::vector<TextRecord> ParseScreenText(const std::string& source, const std::string& path,
                                        const ScreenLayout& layout) {
  std::vector<TextRecord> records;
  int row = 0;
  for (const SourceLine& line : Lines(source)) {
    if (IsComment(line.text)) continue;
    // Blank lines count as rows too, which is how a source leaves space between texts.
    ++row;
    std::string plain;           // the row in code page 437, markup removed
    std::vector<int> colour_at;  // the colour of each character of `plain`
    // Each row starts in colour 7 again; a colour set on the row above does not carry over.
    int colour = 7;
    size_t i = 0;
    while (i < line.text.size()) {
      if (line.text[i] == '{') {
        size_t close = line.text.find('}', i);
        if (close == std::string::npos) Refuse(path, line.number, "a '{' without its '}'");
        colour = ParseNumber(line.text.substr(i + 1, close - i - 1), path, line.number, 0,
                             layout.max_colour, "the colour");
        i = close + 1;
        continue;
      }
      size_t next = line.text.find('{', i);
      std::string piece = ToCodePage(line.text.substr(i, next - i), path, line.number);
      plain += piece;
      colour_at.insert(colour_at.end(), piece.size(), colour);
      i = next == std::string::npos ? line.text.size() : next;
    }
    // Comes before the row limit, so blank lines below the last row do no harm.
    if (Trim(plain).empty()) continue;
    if (row > layout.last_row) {
      Refuse(path, line.number, "text below row " + std::to_string(layout.last_row));
    }
    // One column is kept free at the right: on 40 columns a text may reach column 39.
    if (int(TrimRight(plain).size()) > layout.columns - 1) {
      Refuse(path, line.number, "text beyond column " + std::to_string(layout.columns - 1) +
                                    ": its line end would wrap");
    }
    // Cuts the row where the colour changes or a gap begins. "AB", five blanks, "CD": the first
    // run ends at 2 and gives AB at column 1; at 2 a gap begins, so `end` jumps to 7 and the blank
    // run gives no record; the last run gives CD at column 8.
    for (size_t start = 0; start < plain.size();) {
      size_t end = start;
      while (end < plain.size() && colour_at[end] == colour_at[start] &&
             plain.compare(end, kStretchGap.size(), kStretchGap) != 0) {
        ++end;
      }
      // A run that starts on a gap would have no length and the loop would not move on, so it is
      // stretched to the next character that is not blank. If there is none, the row is done.
      if (end == start) end = plain.find_first_not_of(' ', start);  // skip the gap
      if (end == std::string::npos) break;
      std::string run = plain.substr(start, end - start);
      size_t first = run.find_first_not_of(' ');
      if (first != std::string::npos) {
        // Up to three leading blanks can be part of a run; `first` moves the column past them, and
        // Trim removes them from the text.
        records.push_back({int(start + first) + 1, row, colour_at[start], Trim(run)});
      }
      start = end;
    }
  }
  return records;
}

std::vector<TextRecord> MakeCredits(const std::string& source, const std::string& path) {
  std::vector<TextRecord> records = ParseScreenText(source, path, {40, 24, 255});
  // Counts records, not rows: two stretches on one row use up two of the 24.
  if (records.size() > kCreditRecords) {
    throw ToolError(path + ": the credits hold at most 24 lines of text");
  }
  records.resize(kCreditRecords, TextRecord{1, 1, 0, ""});
  // Colours run from 16 to 39 in record order and replace those of the markup, which still decides
  // where a row is split.
  for (int n = 0; n < kCreditRecords; ++n) records[n].colour = n + 16;
  return records;
}

std::vector<TextRecord> MakeClosingScreen(const std::string& source, const std::string& path) {
  std::vector<TextRecord> records = ParseScreenText(source, path, {80, 22, 31});
  if (records.empty()) throw ToolError(path + ": the closing screen needs at least one line");
  for (const TextRecord& r : records) {
    // Last column the text covers: 6 characters from column 5 end at 10 and are refused on row 5,
    // while 5 characters end at 9 and pass.
    int last = r.column + int(r.text.size()) - 1;
    if (r.row == 5 && last >= 10 && r.column <= 75) {
      throw ToolError(path + ": row 5, columns 10 to 75, is kept for the time played");
    }
  }
  return records;
}

std::string MakeHighScores(const std::string& source, const std::string& path) {
  std::string out;
  int entries = 0;
  // The highest score allowed, so the first entry always passes the order check. Equal scores may
  // follow one another.
  long previous = 32767;
  for (const SourceLine& line : Lines(source)) {
    if (IsComment(line.text) || Trim(line.text).empty()) continue;
    size_t bar = line.text.find('|');
    if (bar == std::string::npos) Refuse(path, line.number, "an entry is written `name|score`");
    std::string name = ToCodePage(Trim(line.text.substr(0, bar)), path, line.number);
    if (name.empty() || name.size() > size_t(high_scores::kNameLength)) {
      Refuse(path, line.number,
             "a name has 1 to " + std::to_string(high_scores::kNameLength) + " characters");
    }
    for (unsigned char c : name) {
      // Names typed in the game stay within 32 to 175; the file's numbers hold up to 181.
      if (c > 175) Refuse(path, line.number, "a character the name entry cannot type");
    }
    int score = ParseNumber(line.text.substr(bar + 1), path, line.number, -32768, 32767, "the score");
    if (score > previous) Refuse(path, line.number, "the entries go from the best score down");
    previous = score;
    // Padding gives each entry the same count of numbers, kNameLength for the name and one for the
    // score; with no line breaks written, that count is what marks where an entry ends.
    name.resize(high_scores::kNameLength, ' ');
    for (unsigned char c : name) out += GameNumber(high_scores::StoredCharacter(c));
    out += GameNumber(score);
    ++entries;
  }
  if (entries != high_scores::kEntries) {
    throw ToolError(path + ": the hall of fame has exactly " +
                    std::to_string(high_scores::kEntries) + " entries");
  }
  return out;
}

// Expects exactly one line with a number besides comments and blank lines; 128 is returned as "
// 128 ", without a line end. Two numbers on one line are refused by ParseNumber.
std::string MakeSetup(const std::string& source, const std::string& path) {
  std::vector<int> values;
  for (const SourceLine& line : Lines(source)) {
    if (IsComment(line.text) || Trim(line.text).empty()) continue;
    values.push_back(ParseNumber(line.text, path, line.number, 0, 255, "the arrow keys' flags"));
  }
  if (values.size() != 1) throw ToolError(path + ": the setting is one number");
  return GameNumber(values[0]);
}

}  // namespace orv::assets
