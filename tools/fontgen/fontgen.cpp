// Writes the machine's two code page 437 fonts (8 x 8 for the graphics
// screen, 8 x 16 for the text screen) as C++ arrays, taking the glyphs from
// console fonts through their Unicode tables.
//
//   fontgen OUTPUT.cpp --8x8 FONT... --8x16 FONT...
//
// Console fonts often show a character they lack with the glyph of a
// similar one (double box lines with single ones, say). So a glyph is taken
// from the first font that gives the character a glyph of its own; only
// when none does are halved taller glyphs, such look-alikes or stand-ins
// used. A few glyphs are drawn here (see Drawn).

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/display/cp437.h"
#include "psf.h"

namespace fontgen {

namespace {

using Rows = std::vector<uint8_t>;  // one byte a row, the leftmost pixel in the high bit

// Glyphs drawn here: the pointers of codes 16 and 17, which no console
// font has, and for the 8 x 8 font the Greek letters and signs of codes 224
// to 240, which the console fonts show with the glyphs of other characters.
std::optional<Rows> Drawn(char32_t c, int height) {
  if (height == 16) {
    if (c == 0x25BA) return Rows{0, 0, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFE, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0, 0, 0};
    if (c == 0x25C4) return Rows{0, 0, 0x02, 0x06, 0x0E, 0x1E, 0x3E, 0xFE, 0x3E, 0x1E, 0x0E, 0x06, 0x02, 0, 0, 0};
    return std::nullopt;
  }
  static const std::map<char32_t, Rows> own = {
      {0x25BA, {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00}},  // pointer right
      {0x25C4, {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00}},  // pointer left
      {0x20A7, {0xF8, 0xCC, 0xFA, 0xC7, 0xC6, 0xC6, 0xC3, 0x00}},  // peseta sign
      {0x2310, {0x00, 0x00, 0x00, 0xFE, 0xC0, 0xC0, 0x00, 0x00}},  // reversed not sign
      {0x03B1, {0x00, 0x00, 0x76, 0xDC, 0xC8, 0xDC, 0x76, 0x00}},  // alpha
      {0x0393, {0xFE, 0xC6, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0x00}},  // Gamma
      {0x03C0, {0x00, 0xFE, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x00}},  // pi
      {0x03A3, {0xFE, 0xC6, 0x60, 0x30, 0x60, 0xC6, 0xFE, 0x00}},  // Sigma
      {0x03C3, {0x00, 0x00, 0x7E, 0xD8, 0xD8, 0xD8, 0x70, 0x00}},  // sigma
      {0x03C4, {0x00, 0x76, 0xDC, 0x18, 0x18, 0x18, 0x18, 0x00}},  // tau
      {0x03A6, {0xFC, 0x30, 0x78, 0xCC, 0x78, 0x30, 0xFC, 0x00}},  // Phi
      {0x0398, {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0x6C, 0x38, 0x00}},  // Theta
      {0x03A9, {0x38, 0x6C, 0xC6, 0xC6, 0x6C, 0x6C, 0xEE, 0x00}},  // Omega
      {0x03B4, {0x3C, 0x60, 0x30, 0x7C, 0xCC, 0xCC, 0x78, 0x00}},  // delta
      {0x221E, {0x00, 0x00, 0x6C, 0x92, 0x92, 0x6C, 0x00, 0x00}},  // infinity
      {0x03C6, {0x06, 0x0C, 0x7E, 0xDB, 0xDB, 0x7E, 0x60, 0xC0}},  // phi
      {0x03B5, {0x38, 0x60, 0xC0, 0xF8, 0xC0, 0x60, 0x38, 0x00}},  // epsilon
      {0x2229, {0x00, 0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00}},  // intersection
      {0x2261, {0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00}},  // identical to
  };
  auto it = own.find(c);
  return it == own.end() ? std::nullopt : std::optional<Rows>(it->second);
}

// Stand-ins for characters the fonts lack, tried in order.
std::vector<char32_t> Substitutes(char32_t c) {
  switch (c) {
    case 0x00A0: return {0x0020};                  // no-break space
    case 0x2219: return {0x00B7, 0x2022, 0x002E};  // bullet operator
    case 0x20A7: return {0x0050};                  // peseta sign
    case 0x2310: return {0x00AC};                  // reversed not sign
    case 0x207F: return {0x006E};                  // superscript n
    case 0x221E: return {0x0038};                  // infinity
    case 0x2229: return {0x006E};                  // intersection
    case 0x2261: return {0x003D};                  // identical to
    default: return {};
  }
}

// A font with, for each of its glyphs, how many code page 437 characters
// it stands for.
struct Source {
  const PsfFont* font;
  std::map<int, int> uses;
};

std::vector<Source> Sources(const std::vector<PsfFont>& fonts) {
  std::vector<Source> sources;
  for (const PsfFont& font : fonts) {
    Source s{&font, {}};
    for (int code = 1; code < 256; ++code) {
      auto it = font.glyph_of.find(orv::Cp437ToUnicode(static_cast<uint8_t>(code)));
      if (it != font.glyph_of.end() && code != 0xFF) ++s.uses[it->second];  // 0xFF: no-break space
    }
    sources.push_back(std::move(s));
  }
  return sources;
}

Rows RowsOf(const PsfFont& font, int index) {
  Rows rows;
  for (int y = 0; y < font.height; ++y) rows.push_back(font.glyphs[index][y * font.bytes_per_row]);
  return rows;
}

// The glyph of c in the first font that has it; with `own`, only a glyph
// that stands for no other code page 437 character.
std::optional<Rows> Find(const std::vector<Source>& sources, char32_t c, bool own) {
  for (const Source& s : sources) {
    auto it = s.font->glyph_of.find(c);
    if (it == s.font->glyph_of.end()) continue;
    auto uses = s.uses.find(it->second);
    if (!own || c == 0x0020 || uses == s.uses.end() || uses->second <= 1)
      return RowsOf(*s.font, it->second);
  }
  return std::nullopt;
}

// A glyph of twice the height, halved: each row pair merged.
Rows Halved(const Rows& rows) {
  Rows out;
  for (size_t y = 0; y + 1 < rows.size(); y += 2) out.push_back(rows[y] | rows[y + 1]);
  return out;
}

Rows GlyphFor(char32_t c, int height, const std::vector<Source>& fonts,
              const std::vector<Source>& taller) {
  if (auto rows = Drawn(c, height)) return *rows;
  if (auto rows = Find(fonts, c, true)) return *rows;
  std::fprintf(stderr, "fontgen: 8 x %d: no font has a glyph of its own for U+%04X\n", height,
               static_cast<unsigned>(c));
  if (auto rows = Find(taller, c, true)) return Halved(*rows);
  if (auto rows = Find(fonts, c, false)) return *rows;
  for (char32_t s : Substitutes(c))
    if (auto rows = Find(fonts, s, false)) return *rows;
  if (auto rows = Find(fonts, 0x003F, false)) return *rows;
  throw std::runtime_error("the fonts lack even '?'");
}

std::vector<Rows> Cp437Glyphs(const std::vector<PsfFont>& fonts, int height,
                              const std::vector<PsfFont>& taller) {
  const std::vector<Source> sources = Sources(fonts), taller_sources = Sources(taller);
  std::vector<Rows> out;
  for (int code = 0; code < 256; ++code) {
    char32_t c = code == 0 ? 0x0020 : orv::Cp437ToUnicode(static_cast<uint8_t>(code));
    out.push_back(GlyphFor(c, height, sources, taller_sources));
  }
  return out;
}

void WriteArray(std::ostream& out, const char* name, int height, const std::vector<Rows>& glyphs) {
  out << "const uint8_t " << name << "[256][" << height << "] = {\n";
  for (int code = 0; code < 256; ++code) {
    out << "    {";
    for (int y = 0; y < height; ++y) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", glyphs[code][y]);
      out << (y ? ", " : "") << hex;
    }
    out << "},  // " << code << "\n";
  }
  out << "};\n\n";
}

PsfFont Load(const std::string& path, int height) {
  PsfFont font = ReadPsf(path);
  if (font.width != 8 || font.height != height)
    throw std::runtime_error(path + " is not an 8 x " + std::to_string(height) + " font");
  return font;
}

}  // namespace

}  // namespace fontgen

int main(int argc, char** argv) {
  std::string output;
  std::vector<fontgen::PsfFont> small, large;
  std::vector<fontgen::PsfFont>* fonts = nullptr;
  int height = 0;
  std::string names;
  try {
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i];
      if (arg == "--8x8") fonts = &small, height = 8;
      else if (arg == "--8x16") fonts = &large, height = 16;
      else if (!fonts && output.empty()) output = arg;
      else if (fonts) fonts->push_back(fontgen::Load(arg, height)), names += " " + arg;
      else throw std::runtime_error("unexpected argument " + arg);
    }
    if (output.empty() || small.empty() || large.empty())
      throw std::runtime_error("usage: fontgen OUTPUT.cpp --8x8 FONT... --8x16 FONT...");
    auto small_glyphs = fontgen::Cp437Glyphs(small, 8, large);
    auto large_glyphs = fontgen::Cp437Glyphs(large, 16, {});
    std::ofstream out(output);
    out << "// Generated by tools/fontgen from" << names << ".\n"
        << "#include \"platform/display/font.h\"\n\nnamespace orv {\n\n";
    fontgen::WriteArray(out, "kFont8x8", 8, small_glyphs);
    fontgen::WriteArray(out, "kFont8x16", 16, large_glyphs);
    out << "}  // namespace orv\n";
    out.close();
    if (!out) throw std::runtime_error("cannot write " + output);
  } catch (const std::exception& e) {
    std::cerr << "fontgen: " << e.what() << "\n";
    if (!output.empty()) std::remove(output.c_str());
    return 1;
  }
  return 0;
}
