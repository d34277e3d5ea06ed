#pragma once
// What the server takes from a request's address: the query's parameters,
// decoded strictly, and the names of runs, which must be ones the game's
// own name entry can type.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::server {

// The longest name of a run, in characters.
constexpr size_t kMaxNameCharacters = 20;

// The parameters of a query (the part of a target after '?'), in their
// order, each name and value percent-decoded ('+' is a blank, as forms
// send it). None when the query is not well formed: a '%' not followed by
// two hex digits, or a NUL byte decoded.
std::optional<std::vector<std::pair<std::string, std::string>>> ParseQuery(std::string_view query);

// The query of a request target ("/path?query"), empty when it has none.
std::string_view QueryOf(std::string_view target);

// The one value of parameter `name`: none when it is missing; `repeated`
// is set when it is given more than once.
std::optional<std::string> OneValue(const std::vector<std::pair<std::string, std::string>>& query,
                                    std::string_view name, bool& repeated);

// A count in decimal digits, at most `maximum`; none for anything else
// (a sign, blanks, an empty string, a larger number).
std::optional<int64_t> ParseCount(std::string_view text, int64_t maximum);

// Why `name` (UTF-8) cannot be a run's name, in words for the player; none
// when it can: 1 to kMaxNameCharacters characters, each one that the
// game's name entry takes (code page 437 codes 32 to 175), written in
// well-formed UTF-8.
std::optional<std::string> NameProblem(std::string_view name);

// The code points of well-formed UTF-8 (no overlong forms, no surrogates,
// nothing beyond U+10FFFF); none for anything else.
std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view text);

}  // namespace orv::server
