// Writes the machine's two code page 437 fonts (8 x 8 for the graphics
// screen, 8 x 16 for the text screen) as C++ arrays, taking the glyphs from
// console fonts through their Unicode tables.
//
//   fontgen OUTPUT.cpp --8x8 FONT... --8x16 FONT...
//
// For each size the fonts are tried in the order given, first for the
// character itself and then for its stand-ins.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "psf.h"

namespace fontgen {

namespace {

// Stand-ins for characters a font may lack, tried in order.
std::vector<char32_t> Substitutes(char32_t c) {
  switch (c) {
    case 0x00A0: return {0x0020};                   // no-break space
    case 0x2219: return {0x00B7, 0x2022, 0x002E};   // bullet operator
    case 0x2022: return {0x2219, 0x00B7};
    case 0x20A7: return {0x0050};                   // peseta sign
    case 0x2310: return {0x00AC};                   // reversed not sign
    case 0x207F: return {0x006E};                   // superscript n
    case 0x25D8: case 0x25D9: return {0x2588};      // inverse bullet / circle
    case 0x25AC: return {0x2584, 0x25A0};           // black rectangle
    case 0x221F: return {0x2514};                   // right angle
    case 0x2302: return {0x25B3, 0x005E};           // house
    case 0x25BA: return {0x25B6, 0x003E};
    case 0x25C4: return {0x25C0, 0x003C};
    case 0x263C: return {0x00A4, 0x002A};
    default: return {};
  }
}

struct Glyph {
  const PsfFont* font = nullptr;
  int index = -1;
};

Glyph GlyphFor(const std::vector<PsfFont>& fonts, char32_t c) {
  for (const PsfFont& font : fonts) {
    auto it = font.glyph_of.find(c);
    if (it != font.glyph_of.end()) return {&font, it->second};
  }
  return {};
}

std::vector<uint8_t> Rows(const Glyph& glyph) {
  const PsfFont& font = *glyph.font;
  std::vector<uint8_t> rows;
  for (int y = 0; y < font.height; ++y)
    rows.push_back(font.glyphs[glyph.index][y * font.bytes_per_row]);
  return rows;
}

// A glyph of twice the height, halved: each row pair merged.
std::vector<uint8_t> Halved(const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> out;
  for (size_t y = 0; y + 1 < rows.size(); y += 2) out.push_back(rows[y] | rows[y + 1]);
  return out;
}

// The 256 glyphs in code page 437 order, one byte a row, the leftmost pixel
// in the high bit. A character the fonts lack comes, in this order of
// preference, from the taller fonts halved, from a stand-in, or as '?'.
std::vector<std::vector<uint8_t>> Cp437Glyphs(const std::vector<PsfFont>& fonts, int height,
                                              const std::vector<PsfFont>& taller) {
  std::vector<std::vector<uint8_t>> out;
  for (int code = 0; code < 256; ++code) {
    char32_t c = code == 0 ? 0x0020 : orv::Cp437ToUnicode(static_cast<uint8_t>(code));
    if (Glyph glyph = GlyphFor(fonts, c); glyph.font) {
      out.push_back(Rows(glyph));
      continue;
    }
    const char* how = "a stand-in";
    std::vector<uint8_t> rows;
    if (Glyph tall = GlyphFor(taller, c); tall.font && tall.font->height == 2 * height) {
      rows = Halved(Rows(tall));
      how = "the taller font halved";
    } else {
      Glyph glyph;
      for (char32_t s : Substitutes(c))
        if (!glyph.font) glyph = GlyphFor(fonts, s);
      if (!glyph.font) glyph = GlyphFor(fonts, 0x003F);
      if (!glyph.font) throw std::runtime_error("the fonts lack even '?'");
      rows = Rows(glyph);
    }
    std::fprintf(stderr, "fontgen: 8 x %d: code %d (U+%04X) drawn with %s\n", height, code,
                 static_cast<unsigned>(c), how);
    out.push_back(rows);
  }
  return out;
}

void WriteArray(std::ostream& out, const char* name, int height,
                const std::vector<std::vector<uint8_t>>& glyphs) {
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
        << "#include \"platform/font.h\"\n\nnamespace orv {\n\n";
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
