// The query's parameters and the names of runs (names.h).

#include "server/names.h"

#include "platform/display/cp437.h"

namespace orv::server {

namespace {

// Turns the text of a request target into checked values and answers malformed input with an empty
// optional. QueryOf cuts out the query, ParseQuery splits it and decodes each piece through
// PercentDecode and HexDigit, and OneValue picks one parameter from the resulting pairs.
// ParseCount and NameProblem each judge a single text, the latter by way of DecodeUtf8 and code
// page 437. No function keeps state between calls.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      c = ' ';
    } else if (c == '%') {
      // Both digits must lie inside the text: "%4" has size 2, so 0 + 2 >= 2 refuses it before
      // text[i + 2] is read.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    // Tested after decoding, so a raw NUL and a "%00" are refused alike.
    if (c == '\0') return std::nullopt;
    out += c;
  }
  return out;
}

// The name entry takes codes 32 to 175 (frontend/text_input.cpp): blanks,
// punctuation, letters and digits, and the accented letters and signs
// that code page 437 puts before its box-drawing characters.
constexpr uint8_t kFirstTypedCode = 32, kLastTypedCode = 175;

}  // namespace

std::string_view QueryOf(std::string_view target) {
  const size_t mark = target.find('?');
  return mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
}

std::optional<std::vector<std::pair<std::string, std::string>>> ParseQuery(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> out;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // Cut the pair off before the empty test, so that "a=1&&b" moves on past the blank piece and
    // yields (a, 1) and (b, "").
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    // The split comes before decoding, so an encoded "%3D" or "%26" stays part of its name or
    // value. Only the first '=' divides: "a=b=c" gives the value "b=c".
    const size_t eq = pair.find('=');
    std::optional<std::string> name = PercentDecode(pair.substr(0, eq));
    std::optional<std::string> value =
        PercentDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
    if (!name || !value) return std::nullopt;
    out.emplace_back(std::move(*name), std::move(*value));
  }
  return out;
}

std::optional<std::string> OneValue(const std::vector<std::pair<std::string, std::string>>& query,
                                    std::string_view name, bool& repeated) {
  std::optional<std::string> found;
  repeated = false;
  for (const auto& [key, value] : query) {
    if (key != name) continue;
    // The first value is kept; later ones only raise the flag, and refusing them is left to the
    // caller.
    if (found) repeated = true;
    else found = value;
  }
  return found;
}

std::optional<int64_t> ParseCount(std::string_view text, int64_t maximum) {
  // Eighteen digits reach at most 999999999999999999, which fits int64_t, so the loop below cannot
  // overflow. Leading zeros count towards the limit.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > maximum) return std::nullopt;
  return value;
}

std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    char32_t cp;
    size_t extra;
    char32_t least;
    if (lead < 0x80) { cp = lead; extra = 0; least = 0; }
    else if ((lead & 0xE0) == 0xC0) { cp = lead & 0x1F; extra = 1; least = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { cp = lead & 0x0F; extra = 2; least = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { cp = lead & 0x07; extra = 3; least = 0x10000; }
    else return std::nullopt;
    // Counts the bytes left from i, lead included; since i < text.size(), the subtraction cannot
    // wrap.
    if (extra >= text.size() - i) return std::nullopt;
    for (size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      // Each following byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
      cp = (cp << 6) | (next & 0x3F);
    }
    // `least` is the smallest code point that needs this many bytes, so the overlong C0 80, which
    // decodes to 0, fails against 0x80.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::optional<std::string> NameProblem(std::string_view name) {
  const std::optional<std::vector<char32_t>> characters = DecodeUtf8(name);
  if (!characters) return "the name is not written in UTF-8";
  if (characters->empty()) return "a run needs a name";
  // Counts code points, not bytes, so an accented letter of two bytes uses up one place.
  if (characters->size() > kMaxNameCharacters)
    return "a name holds at most " + std::to_string(kMaxNameCharacters) + " characters";
  for (char32_t c : *characters) {
    const std::optional<uint8_t> code = UnicodeToCp437(c);
    if (!code || *code < kFirstTypedCode || *code > kLastTypedCode)
      return "the name holds a character that the game's name entry cannot type";
  }
  return std::nullopt;
}

}  // namespace orv::server
