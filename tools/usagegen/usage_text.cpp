// The usage text read from its source and written as --help and as the manual page.

#include "tools/usagegen/usage_text.h"

#include <cctype>
#include <sstream>

namespace orv::usage {

namespace {

// Parses the line-based usage source into sections of blocks, then renders that one structure
// either as wrapped plain text or as man macros. The parser joins the lines of a paragraph or
// entry with single blanks, so each renderer is free to break them anew. It also checks what the
// renderers rely on: name, summary and synopsis are not empty, and only printable ASCII gets
// through. The plain text can finally be wrapped in a C++ header as a string constant.
constexpr size_t kWidth = 79;    // the help's lines end before column 80
constexpr size_t kIndent = 2;    // of entries and paragraphs
constexpr size_t kTextAt = 20;   // where an entry's text starts

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

void Append(std::string& text, const std::string& words) {
  if (!text.empty()) text += ' ';
  text += words;
}

// The words of `text` filled into lines of at most kWidth columns, each
// starting with `indent` blanks; the first one with `first` in their place.
std::string Fill(const std::string& text, size_t indent, std::string first = "") {
  // An empty `first` means an ordinary indent, which is also how HelpText asks for text below a
  // term that has a line of its own.
  if (first.empty()) first = std::string(indent, ' ');
  std::istringstream words(text);
  std::string out, line = first, word;
  bool empty = true;
  while (words >> word) {
    // The 1 is the blank before the word. The test is skipped on a line without words, so a word
    // too long for any line is put on one by itself instead of leaving a blank line before it.
    if (!empty && line.size() + 1 + word.size() > kWidth) {
      out += line + "\n";
      line = std::string(indent, ' ');
      empty = true;
    }
    line += (empty ? "" : " ") + word;
    empty = false;
  }
  return out + line + "\n";
}

// Only the first letter stays a capital: "EXIT STATUS" becomes "Exit status:".
std::string Heading(const std::string& title) {
  std::string heading = title;
  for (size_t i = 1; i < heading.size(); ++i)
    heading[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(heading[i])));
  return heading + ":\n";
}

// Text for the man macros: backslashes escaped, every dash of a word that
// starts with one (an option) as a minus sign, so that it can be copied as
// typed, and nothing that a line could take as a request.
std::string Roff(const std::string& text) {
  std::string out;
  bool option = false;  // in a word that started with a dash
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ') option = false;
    else if (c == '-' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '(')) option = true;
    if (c == '\\') out += "\\e";
    else if (c == '-' && option) out += "\\-";
    else out += c;
  }
  // A line that starts with a dot or an apostrophe would be read as a request; \& prints nothing
  // but takes the first place.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// An entry's term: options in bold (each spelling of one, separated by
// commas) and their argument in italics; any other term in bold.
std::string RoffTerm(const std::string& term) {
  // The term is not empty here, as ManualPage sends blocks without one down its other branch. "-s,
  // --size N" gives bold -s, a plain comma, bold --size and an italic N.
  if (term[0] != '-') return "\\fB" + Roff(term) + "\\fR";
  std::istringstream words(term);
  std::string out, word;
  while (words >> word) {
    if (!out.empty()) out += ' ';
    if (word[0] != '-') {
      out.append("\\fI").append(Roff(word)).append("\\fR");
      continue;
    }
    // The comma is taken off before the word is set in bold and put back after \fR.
    const bool comma = word.back() == ',';
    if (comma) word.pop_back();
    out.append("\\fB").append(Roff(word)).append("\\fR").append(comma ? "," : "");
  }
  return out;
}

}  // namespace

UsageText ParseUsage(const std::string& source) {
  UsageText usage;
  std::istringstream in(source);
  std::string line;
  int number = 0;
  // Points into a vector that push_back may reallocate, so it is set anew after every block added
  // and cleared at every new section.
  Block* open = nullptr;  // the paragraph or entry that the next lines continue
  auto fail = [&](const std::string& why) {
    throw UsageError("line " + std::to_string(number) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++number;
    // This runs before comments are skipped, so they are held to it too. Tabs and carriage returns
    // fail as well, and bytes from 0x80 up fail whether char is signed or not.
    for (char c : line)
      if (c < ' ' || c > '~') fail("only printable ASCII may be used");
    // Skipped without touching `open`, so a comment inside a paragraph does not split it.
    if (line.starts_with("#")) continue;
    const std::string trimmed = Trim(line);
    if (trimmed.empty()) {
      open = nullptr;
      continue;
    }
    // Until the first section heading, each line is a field: its key up to the first blank, then
    // its value. Past this point sections.back() is valid.
    if (usage.sections.empty() && !line.starts_with("=")) {
      const size_t space = line.find(' ');
      const std::string key = line.substr(0, space), value = space == line.npos ? "" : Trim(line.substr(space));
      if (value.empty()) fail("\"" + key + "\" needs a value");
      if (key == "name") usage.name = value;
      else if (key == "summary") usage.summary = value;
      else if (key == "synopsis") usage.synopsis = value;
      else fail("unknown field \"" + key + "\" (name, summary or synopsis)");
      continue;
    }
    if (line.starts_with("=")) {
      Section section;
      // The blank belongs to the marker: "=man FILES" is a manual-only section called FILES, but
      // "=manual" is an ordinary one called "manual".
      section.man_only = line.starts_with("=man ");
      section.title = Trim(line.substr(section.man_only ? 5 : 1));
      if (section.title.empty()) fail("a section needs a title");
      usage.sections.push_back(section);
      open = nullptr;
    } else if (line.starts_with("- ")) {
      usage.sections.back().blocks.push_back({Trim(line.substr(2)), ""});
      open = &usage.sections.back().blocks.back();
    } else if (line.starts_with(" ")) {
      if (!open || open->term.empty()) fail("an indented line belongs under an entry (- TERM)");
      Append(open->text, trimmed);
    } else {
      // An unindented line right after an entry starts a new paragraph, even with no blank line
      // between them.
      if (!open || !open->term.empty()) {
        usage.sections.back().blocks.push_back({"", ""});
        open = &usage.sections.back().blocks.back();
      }
      Append(open->text, trimmed);
    }
  }
  if (usage.name.empty() || usage.summary.empty() || usage.synopsis.empty())
    throw UsageError("name, summary and synopsis must all be given");
  // Whether an entry has text is known only once the lines after it are read, so this waits for
  // the end and names the term instead of a line.
  for (const Section& section : usage.sections)
    for (const Block& block : section.blocks)
      if (!block.term.empty() && block.text.empty())
        throw UsageError("the entry \"" + block.term + "\" has no text");
  return usage;
}

std::string HelpText(const UsageText& usage) {
  std::string out = "Usage: " + usage.synopsis + "\n";
  std::string summary = usage.summary + ".";
  summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
  out += Fill(summary, 0);
  for (const Section& section : usage.sections) {
    if (section.man_only) continue;
    out.append("\n").append(Heading(section.title));
    for (size_t i = 0; i < section.blocks.size(); ++i) {
      const Block& block = section.blocks[i];
      if (block.term.empty()) {
        // A paragraph is set off by a blank line from whatever precedes it. Entries follow each
        // other directly and get a blank line only after a paragraph.
        out.append(i == 0 ? "" : "\n").append(Fill(block.text, kIndent));
        continue;
      }
      if (i > 0 && section.blocks[i - 1].term.empty()) out += "\n";
      std::string first = std::string(kIndent, ' ') + block.term;
      // At least one blank must part term and text. With the indent of 2, a term of 17 characters
      // fills 19 columns and shares the line; one of 18 gets its own, and the text starts below it
      // at column 20.
      if (first.size() + 1 > kTextAt) {
        out += first + "\n";
        first.clear();
      } else {
        first.resize(kTextAt, ' ');
      }
      out += Fill(block.text, kTextAt, first);
    }
  }
  return out;
}

std::string ManualPage(const UsageText& usage, const std::string& version, const std::string& date) {
  std::string title = usage.name;
  for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string product = usage.name;
  product[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(product[0])));
  std::string out = ".\\\" Made by the build from dist/usage.txt (tools/usagegen); edit that file.\n";
  out += ".TH " + title + " 6 " + date + " \"" + product + " " + version + "\" \"Games\"\n";
  // The escaped dash between name and summary is the form that tools indexing manual pages look
  // for.
  out += ".SH NAME\n" + Roff(usage.name) + " \\- " + Roff(usage.summary) + "\n";
  const size_t space = usage.synopsis.find(' ');
  out += ".SH SYNOPSIS\n\\fB" + Roff(usage.synopsis.substr(0, space)) + "\\fR";
  // What is in brackets (the optional parts) in italics.
  if (space != std::string::npos) {
    out += " ";
    // Brackets are replaced after Roff has run, so the backslashes of the font changes are not
    // escaped themselves: "[FILE]" becomes "[\fIFILE\fR]".
    for (char c : Roff(usage.synopsis.substr(space + 1)))
      out += c == '[' ? "[\\fI" : c == ']' ? "\\fR]" : std::string(1, c);
  }
  out += "\n";
  for (const Section& section : usage.sections) {
    out += ".SH \"" + section.title + "\"\n";
    bool first = true;
    for (const Block& block : section.blocks) {
      if (block.term.empty()) {
        // .SH already begins a paragraph, so the first block needs no .PP. After an entry, .PP
        // also ends the hanging indent that .TP set.
        if (!first) out += ".PP\n";
        out += Roff(block.text) + "\n";
      } else {
        // .TP takes the next line as the tag, so the term must stay on a single line.
        out += ".TP\n" + RoffTerm(block.term) + "\n" + Roff(block.text) + "\n";
      }
      first = false;
    }
  }
  return out;
}

std::string HelpHeader(const std::string& text) {
  std::string out =
      "#pragma once\n"
      "// Made by the build from dist/usage.txt (tools/usagegen): the text of --help.\n\n"
      "namespace orv {\n\n"
      "inline constexpr const char kHelpText[] =\n";
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::string escaped;
    for (char c : line) {
      // Quotes and backslashes would otherwise end the literal or start an escape. Each line
      // becomes a literal of its own, and the compiler joins them into one string.
      if (c == '"' || c == '\\') escaped += '\\';
      escaped += c;
    }
    out += "    \"" + escaped + "\\n\"\n";
  }
  return out + "    ;\n\n}  // namespace orv\n";
}

}  // namespace orv::usage
