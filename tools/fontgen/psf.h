#pragma once
// Console fonts in the PSF1 and PSF2 formats (gzip-compressed or not),
// with their Unicode tables.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fontgen {

struct PsfFont {
  int width = 0;
  int height = 0;
  int bytes_per_row = 0;
  std::vector<std::vector<uint8_t>> glyphs;  // height x bytes_per_row bytes each
  std::map<char32_t, int> glyph_of;          // Unicode character -> glyph index
};

// Throws std::runtime_error with a reason when the file cannot be read or
// is not a font this reader understands.
PsfFont ReadPsf(const std::string& path);

}  // namespace fontgen
