#pragma once
// The grammar of the settings file, one for the reader and the writer: the
// file split into its lines, each line told apart and its parts found, so
// that the reader takes the values from it and the writer changes a value
// where the reader found it, leaving every other byte as it is.
//
//   - Lines end in a line feed, or in CR LF; the last one may have no end.
//     A UTF-8 byte-order mark at the start of the file is no part of it.
//   - Blanks and tabs around a line and its parts do not count.
//   - A blank line, or a comment: ";" or "#" first.
//   - "[name]" opens a section; a comment may follow it.
//   - "name = value" (or "name: value") sets a value in the section open;
//     a comment may follow the value after a blank or a tab (" ; ...").
//   - Anything else is refused.

#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct SettingsLine {
  enum class Kind { Blank, Comment, Section, Entry, Broken };
  Kind kind = Kind::Blank;
  int number = 0;              // from 1
  size_t start = 0, end = 0;   // the line in the text, without its line end
  size_t next = 0;             // where the next line starts
  std::string_view section;    // Section: its name; Entry: the section it is in
  std::string_view name, value;  // Entry, as they stand in the text
  size_t value_start = 0, value_end = 0;
  size_t comment_start = std::string::npos;  // a comment after the value or header
};

struct SettingsText {
  std::vector<SettingsLine> lines;
  std::string_view line_end = "\n";  // the file's own: that of its first line, LF when none
  bool ends_with_line_end = true;    // the last line has its line end (or there is none)
};

// The lines of `text`, which must outlive the result.
SettingsText SplitSettings(std::string_view text);

// Names of sections and settings count in any case.
bool SameName(std::string_view a, std::string_view b);

}  // namespace orv
