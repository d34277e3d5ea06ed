#pragma once
// Code page 437 <-> Unicode, for the hosts (typed characters, the final
// text screen on standard output) and the asset maker (texts in UTF-8).

#include <cstdint>
#include <optional>
#include <string>

namespace orv {

char32_t Cp437ToUnicode(uint8_t code);
// The code page 437 code of a character, if the code page has it. Codes
// below 32 are never returned for the control characters they stand for.
std::optional<uint8_t> UnicodeToCp437(char32_t c);

// Null when the text is not valid UTF-8 or holds a character the code page lacks.
std::optional<std::string> Utf8ToCp437(const std::string& text);

void AppendUtf8(std::string& out, char32_t c);

}  // namespace orv
