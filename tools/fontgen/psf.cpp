// Console fonts in the PSF1 and PSF2 formats, gzip-compressed or not, with their Unicode tables.

#include "psf.h"

#include <zlib.h>

#include <stdexcept>

namespace fontgen {

namespace {

// Reads a whole font file into memory, takes its header as PSF1 or PSF2 by the leading magic
// bytes, and copies out the glyph bitmaps. The Unicode table that follows them is then walked
// glyph by glyph to fill glyph_of. The glyphs must be read first, since their number tells the
// table readers when to stop. Damaged glyph data throws, while a table that ends early just leaves
// the remaining glyphs unmapped.
std::vector<uint8_t> ReadMaybeGzipped(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");  // reads plain files too
  if (!file) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  bool failed = n < 0;
  gzclose(file);
  if (failed) throw std::runtime_error("cannot read " + path);
  return bytes;
}

// The caller must make sure that b holds at + 4 bytes. The top byte is widened to unsigned first,
// so that shifting it by 24 cannot reach an int's sign bit.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void ReadGlyphs(PsfFont& font, const std::vector<uint8_t>& b, size_t at, size_t count,
                size_t glyph_bytes) {
  // For example, 256 glyphs of 8 x 16 at offset 4 need 4 + 256 * 16 = 4100 bytes.
  if (glyph_bytes != static_cast<size_t>(font.height * font.bytes_per_row) ||
      at + count * glyph_bytes > b.size())
    throw std::runtime_error("truncated glyph data");
  for (size_t g = 0; g < count; ++g)
    font.glyphs.emplace_back(b.begin() + at + g * glyph_bytes, b.begin() + at + (g + 1) * glyph_bytes);
}

// PSF1: 16-bit little-endian code points; 0xFFFE starts a sequence, 0xFFFF ends a glyph's entry.
void ReadPsf1Table(PsfFont& font, const std::vector<uint8_t>& b, size_t at) {
  for (size_t g = 0; g < font.glyphs.size() && at + 1 < b.size(); ++g) {
    bool in_sequence = false;
    for (; at + 1 < b.size(); at += 2) {
      char32_t c = b[at] | (b[at + 1] << 8);
      if (c == 0xFFFF) { at += 2; break; }
      // Code points after the marker combine into one character, so they are skipped up to the end
      // of the entry. emplace keeps the first glyph that claims a character.
      if (c == 0xFFFE) in_sequence = true;
      else if (!in_sequence) font.glyph_of.emplace(c, static_cast<int>(g));
    }
  }
}

// PSF2: UTF-8; 0xFE starts a sequence, 0xFF ends a glyph's entry.
void ReadPsf2Table(PsfFont& font, const std::vector<uint8_t>& b, size_t at) {
  for (size_t g = 0; g < font.glyphs.size() && at < b.size(); ++g) {
    bool in_sequence = false;
    while (at < b.size()) {
      uint8_t lead = b[at];
      if (lead == 0xFF) { ++at; break; }
      if (lead == 0xFE) { in_sequence = true; ++at; continue; }
      // The lead byte gives the number of continuation bytes: 0xE2 0x95 0x90 has two, keeps 0xE2 &
      // 0x0F = 2, and becomes U+2550.
      int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
      char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
      ++at;
      for (int i = 0; i < extra && at < b.size(); ++i, ++at) c = (c << 6) | (b[at] & 0x3F);
      if (!in_sequence) font.glyph_of.emplace(c, static_cast<int>(g));
    }
  }
}

}  // namespace

PsfFont ReadPsf(const std::string& path) {
  std::vector<uint8_t> b = ReadMaybeGzipped(path);
  PsfFont font;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    uint8_t mode = b[2];
    font.width = 8;
    font.height = b[3];
    font.bytes_per_row = 1;
    size_t count = (mode & 0x01) ? 512 : 256;
    ReadGlyphs(font, b, 4, count, font.height);
    if (mode & 0x06) ReadPsf1Table(font, b, 4 + count * font.height);
  } else if (b.size() >= 32 && Le32(b, 0) == 0x864AB572) {
    uint32_t header = Le32(b, 8), flags = Le32(b, 12), count = Le32(b, 16);
    uint32_t glyph_bytes = Le32(b, 20);
    font.height = static_cast<int>(Le32(b, 24));
    font.width = static_cast<int>(Le32(b, 28));
    font.bytes_per_row = (font.width + 7) / 8;
    if (count > 65536 || font.height > 64 || font.width > 64)
      throw std::runtime_error("implausible font header in " + path);
    // The glyphs start where the header says it ends, not at a fixed 32.
    ReadGlyphs(font, b, header, count, glyph_bytes);
    if (flags & 0x01) ReadPsf2Table(font, b, header + static_cast<size_t>(count) * glyph_bytes);
  } else {
    throw std::runtime_error(path + " is not a PSF font");
  }
  if (font.glyph_of.empty()) throw std::runtime_error(path + " has no Unicode table");
  return font;
}

}  // namespace fontgen
