#pragma once
// The program's usage text (dist/usage.txt), read once and written two
// ways: as the text of --help and as the manual page orvantis(6), so that
// the two always say the same.

#include <stdexcept>
#include <string>
#include <vector>

namespace orv::usage {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A paragraph (no term), or an entry: a term with its text.
struct Block {
  std::string term;
  std::string text;  // words joined by single blanks
};

struct Section {
  std::string title;      // in capitals, as the manual page heads it
  bool man_only = false;  // not in --help
  std::vector<Block> blocks;
};

struct UsageText {
  std::string name, summary, synopsis;
  std::vector<Section> sections;
};

// Reads the source format described at the top of dist/usage.txt. Throws
// UsageError naming the line for anything else, and for any character
// outside printable ASCII.
UsageText ParseUsage(const std::string& source);

// --help: the synopsis, the summary, and every section that is not for the
// manual page only, entries in two columns, all within 79 columns.
std::string HelpText(const UsageText& usage);

// The manual page in section 6, for the man macros.
std::string ManualPage(const UsageText& usage, const std::string& version, const std::string& date);

// A C++ header that holds `text` as orv::kHelpText.
std::string HelpHeader(const std::string& text);

}  // namespace orv::usage
