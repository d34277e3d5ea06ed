// The game's own lettering, drawn as strokes and rendered from its distance field.

#include "tools/artgen/lettering.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

namespace orv::art {

namespace {

// Each glyph: its width, then strokes separated by '|', each a run of
// points "x,y". y runs down from 0 (top) to 6 (baseline).
const std::map<char, std::pair<float, const char*>>& GlyphSource() {
  static const std::map<char, std::pair<float, const char*>> source = {
      {'A', {4, "0,6 0,1.5 1.5,0 2.5,0 4,1.5 4,6|0,3.5 4,3.5"}},
      {'B', {4, "0,0 0,6 3,6 4,5 4,4 3,3 0,3|0,0 3,0 3.8,0.8 3.8,2.2 3,3"}},
      {'C', {4, "4,0 1,0 0,1 0,5 1,6 4,6"}},
      {'D', {4, "0,0 0,6 3,6 4,5 4,1 3,0 0,0"}},
      {'E', {4, "4,0 0,0 0,6 4,6|0,3 3,3"}},
      {'F', {4, "4,0 0,0 0,6|0,3 3,3"}},
      {'G', {4, "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,3.2 2.2,3.2"}},
      {'H', {4, "0,0 0,6|4,0 4,6|0,3 4,3"}},
      {'I', {0, "0,0 0,6"}},
      {'J', {4, "4,0 4,5 3,6 1,6 0,5"}},
      {'K', {4, "0,0 0,6|0,3 1.2,3 4,0|1.2,3 4,6"}},
      {'L', {4, "0,0 0,6 4,6"}},
      {'M', {5, "0,6 0,0 2.5,2.5 5,0 5,6"}},
      {'N', {4, "0,6 0,0 4,6 4,0"}},
      {'O', {4, "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0"}},
      {'P', {4, "0,6 0,0 3,0 4,1 4,2 3,3 0,3"}},
      {'Q', {4, "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0|2.6,4.6 4,6"}},
      {'R', {4, "0,6 0,0 3,0 4,1 4,2 3,3 0,3|2.4,3 4,4.6 4,6"}},
      {'S', {4, "4,0 1,0 0,1 0,2 1,3 3,3 4,4 4,5 3,6 0,6"}},
      {'T', {4, "0,0 4,0|2,0 2,6"}},
      {'U', {4, "0,0 0,5 1,6 3,6 4,5 4,0"}},
      {'V', {4, "0,0 0,2 1.8,6 2.2,6 4,2 4,0"}},
      {'W', {5, "0,0 0,6 2.5,3.5 5,6 5,0"}},
      {'X', {4, "0,0 0,1 4,5 4,6|4,0 4,1 0,5 0,6"}},
      {'Y', {4, "0,0 0,1.5 2,3.5 4,1.5 4,0|2,3.5 2,6"}},
      {'Z', {4, "0,0 4,0 4,1 0,5 0,6 4,6"}},
      {'0', {4, "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0|1,4.5 3,1.5"}},
      {'1', {2, "0,1 1,0 1,6|0,6 2,6"}},
      {'2', {4, "0,1 1,0 3,0 4,1 4,2 0,6 4,6"}},
      {'3', {4, "0,0 4,0 2,2.5 3,2.5 4,3.5 4,5 3,6 0,6"}},
      {'4', {4, "3,6 3,0 0,4 4,4"}},
      {'5', {4, "4,0 0,0 0,2.5 3,2.5 4,3.5 4,5 3,6 0,6"}},
      {'6', {4, "3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,4 3,3 0,3"}},
      {'7', {4, "0,0 4,0 4,1 1.5,6"}},
      {'8', {4, "1,0 3,0 4,1 4,2 3,3 1,3 0,4 0,5 1,6 3,6 4,5 4,4 3,3|1,3 0,2 0,1 1,0"}},
      {'9', {4, "4,3 1,3 0,2 0,1 1,0 3,0 4,1 4,5 3,6 1,6"}},
      {'.', {0, "0,5.6 0,6"}},
      {'-', {3, "0,3 3,3"}},
      {':', {0, "0,1.6 0,2|0,4.6 0,5"}},
      {'\'', {0, "0,0 0,1.6"}},
      {'&', {4, "4,6 1,2 1,1 2,0 2.5,1 2.5,2 0,4 0,5 1,6 2.5,6 4,4"}},
      {' ', {2.4f, ""}},
  };
  return source;
}

// Cuts the text at each '|' into strokes and at white space into points, so "0,0 4,0|2,0 2,6"
// gives T two strokes of two points. The space's empty text yields no strokes, only a width. A
// coordinate that is not a number makes std::stof throw.
Glyph Parse(float width, const char* text) {
  Glyph glyph;
  glyph.width = width;
  std::stringstream strokes(text);
  std::string stroke;
  while (std::getline(strokes, stroke, '|')) {
    std::stringstream points(stroke);
    std::string point;
    std::vector<Point> line;
    while (points >> point) {
      size_t comma = point.find(',');
      line.push_back({std::stof(point.substr(0, comma)), std::stof(point.substr(comma + 1))});
    }
    if (!line.empty()) glyph.strokes.push_back(line);
  }
  return glyph;
}

// Projects p onto the line through a and b and clamps the foot to the segment. Beyond an end the
// distance is to the end point itself, which gives strokes round ends and joins.
float SegmentDistance(Point p, Point a, Point b) {
  float vx = b.x - a.x, vy = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
  float len2 = vx * vx + vy * vy;
  // A segment whose ends coincide has no direction to divide by; t = 0 then measures the distance
  // to that single point.
  float t = len2 > 0 ? std::clamp((wx * vx + wy * vy) / len2, 0.0f, 1.0f) : 0;
  float dx = wx - t * vx, dy = wy - t * vy;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// The table is parsed once, on the first call, and then kept, so the returned reference stays
// valid. Small letters share the capitals' glyphs, and a character without a glyph is laid out as
// a space.
const Glyph& GlyphFor(char c) {
  static const std::map<char, Glyph> glyphs = [] {
    std::map<char, Glyph> g;
    for (const auto& [ch, src] : GlyphSource()) g[ch] = Parse(src.first, src.second);
    return g;
  }();
  // std::toupper is undefined for negative values, hence the cast before the call.
  auto it = glyphs.find(char(std::toupper(static_cast<unsigned char>(c))));
  return it != glyphs.end() ? it->second : glyphs.at(' ');
}

// Strokes are kept in grid units, and scale_ is pixels per unit: the 6 units between centre lines
// plus half a stroke above and below fill `cap`. With cap 24 and stroke 1.4 that is 24 / 7.4,
// about 3.24 pixels.
TextShape::TextShape(const std::string& text, float cap, float stroke, float gap, float slant)
    : scale_(cap / (6 + stroke)), cap_(cap), half_stroke_(stroke / 2), slant_(slant) {
  // The strokes' outer edges, not their centre lines, span the cap height.
  float x = half_stroke_;
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph& g = GlyphFor(text[i]);
    for (const auto& line : g.strokes) {
      for (size_t k = 0; k + 1 < line.size(); ++k) {
        segments_.push_back({{line[k].x + x, line[k].y + half_stroke_},
                             {line[k + 1].x + x, line[k + 1].y + half_stroke_}});
      }
      if (line.size() == 1) segments_.push_back({{line[0].x + x, line[0].y}, {line[0].x + x, line[0].y}});
    }
    // The gap goes only between letters, so the last one adds no empty space that would put
    // centred text off centre.
    x += g.width + (i + 1 < text.size() ? gap : 0);
  }
  // x already holds the left half stroke; the right one and the overhang of the leaning top
  // complete the width.
  width_ = (x + half_stroke_ + slant) * scale_;
}

// Works in grid units: the lean is undone on the point rather than applied to the strokes, so with
// a slant the result is only close to the true distance. Each call scans all segments.
float TextShape::Distance(float px, float py) const {
  Point p{px / scale_, py / scale_};
  // Lean: the top moves right by `slant`, the baseline stays.
  p.x -= slant_ * (1 - p.y / (6 + 2 * half_stroke_));
  // Text without strokes, such as spaces alone, keeps this huge value and so counts as outside
  // everywhere.
  float d = 1e9f;
  for (const Segment& s : segments_) d = std::min(d, SegmentDistance(p, s.a, s.b));
  return (d - half_stroke_) * scale_;
}

int PixelTextWidth(const std::string& text, int scale, int gap) {
  float units = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    units += GlyphFor(text[i]).width + 1 + (i + 1 < text.size() ? gap - 1 : 0);
  }
  return int(std::lround(units * scale));
}

void DrawPixelText(Canvas& canvas, const std::string& text, int x0, int y0, int scale, Colour colour,
                   int gap) {
  float x = 0;
  for (char c : text) {
    const Glyph& g = GlyphFor(c);
    for (const auto& line : g.strokes) {
      for (size_t k = 0; k < line.size(); ++k) {
        // The last point is paired with itself, so a stroke of one point would still draw a block.
        Point a = line[k], b = line[k + 1 < line.size() ? k + 1 : k];
        // Enough samples that neighbours lie at most a pixel apart along the longer axis, which
        // leaves no holes. A bar 4 units long at scale 1 takes 5 samples, at 0 to 4.
        int steps = int(std::ceil(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) * scale)) + 1;
        for (int s = 0; s < steps; ++s) {
          float t = steps > 1 ? float(s) / (steps - 1) : 0;
          int px = x0 + int(std::lround((x + a.x + (b.x - a.x) * t) * scale));
          int py = y0 + int(std::lround((a.y + (b.y - a.y) * t) * scale));
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx) {
              canvas.Blend(px + dx, py + dy, colour, 1);
              // Quantize prefers a pinned index to the painted colour, so a star left pinned would
              // show through the letter.
              canvas.Unpin(px + dx, py + dy);
            }
        }
      }
    }
    x += g.width + gap;
  }
}

}  // namespace orv::art
