// The settings file split into its lines (settings_text.h).

#include "platform/sdl/settings_text.h"

namespace orv {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What does not count around a line and its parts. A CR is one: before a
// line feed it belongs to the line end, and a lone one at the end of the
// file is no content either.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

void Trim(std::string_view text, size_t& from, size_t& to) {
  while (from < to && Blank(text[from])) ++from;
  while (to > from && Blank(text[to - 1])) --to;
}

bool CommentMark(char c) { return c == ';' || c == '#'; }

// Sorts out the line [line.start, line.end) of `text`.
void Classify(std::string_view text, std::string_view section, SettingsLine& line) {
  size_t from = line.start, to = line.end;
  Trim(text, from, to);
  line.section = section;
  if (from == to) {
    line.kind = SettingsLine::Kind::Blank;
    return;
  }
  if (CommentMark(text[from])) {
    line.kind = SettingsLine::Kind::Comment;
    return;
  }
  line.kind = SettingsLine::Kind::Broken;
  if (text[from] == '[') {
    const size_t close = text.find(']', from);
    if (close == std::string_view::npos || close >= to) return;
    size_t name_from = from + 1, name_to = close;
    Trim(text, name_from, name_to);
    size_t rest = close + 1;
    while (rest < to && Blank(text[rest])) ++rest;
    if (rest < to && !CommentMark(text[rest])) return;
    if (rest < to) line.comment_start = rest;
    line.kind = SettingsLine::Kind::Section;
    line.section = text.substr(name_from, name_to - name_from);
    return;
  }
  size_t split = from;
  while (split < to && text[split] != '=' && text[split] != ':') ++split;
  if (split == to) return;
  size_t name_from = from, name_to = split;
  Trim(text, name_from, name_to);
  if (name_from == name_to) return;
  // A comment after the value: a ";" with a blank or a tab before it.
  size_t value_from = split + 1, value_to = to;
  for (size_t i = value_from; i < to; ++i)
    if (text[i] == ';' && (text[i - 1] == ' ' || text[i - 1] == '\t')) {
      line.comment_start = i;
      value_to = i;
      break;
    }
  Trim(text, value_from, value_to);
  line.kind = SettingsLine::Kind::Entry;
  line.name = text.substr(name_from, name_to - name_from);
  line.value = text.substr(value_from, value_to - value_from);
  line.value_start = value_from;
  line.value_end = value_to;
}

}  // namespace

SettingsText SplitSettings(std::string_view text) {
  SettingsText out;
  size_t at = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  std::string_view section;
  bool first_end = true;
  while (at < text.size()) {
    SettingsLine line;
    line.number = static_cast<int>(out.lines.size()) + 1;
    line.start = at;
    const size_t feed = text.find('\n', at);
    if (feed == std::string_view::npos) {
      line.end = line.next = text.size();
      out.ends_with_line_end = false;
    } else {
      const bool crlf = feed > at && text[feed - 1] == '\r';
      line.end = crlf ? feed - 1 : feed;
      line.next = feed + 1;
      if (first_end) out.line_end = crlf ? "\r\n" : "\n";
      first_end = false;
    }
    Classify(text, section, line);
    if (line.kind == SettingsLine::Kind::Section) section = line.section;
    out.lines.push_back(line);
    at = line.next;
  }
  return out;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace orv
