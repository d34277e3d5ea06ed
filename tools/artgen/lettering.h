#pragma once
// The game's own lettering: capitals and digits drawn as strokes on a grid
// six units tall (most letters four wide), with cut corners for a machined
// look. Large text is rendered from its distance field (smooth edges,
// bevels, glows); small text is drawn stroke by stroke on whole pixels.

#include <string>
#include <vector>

#include "tools/artgen/canvas.h"

namespace orv::art {

struct Point {
  float x, y;
};

struct Glyph {
  float width = 4;
  std::vector<std::vector<Point>> strokes;
};

const Glyph& GlyphFor(char c);

// A line of text laid out in pixels, its top left corner at (0, 0).
class TextShape {
 public:
  // cap: the letters' height in pixels; stroke and gap in grid units;
  // slant: how far the top leans right, in units over the full height.
  TextShape(const std::string& text, float cap, float stroke = 1.0f, float gap = 1.6f,
            float slant = 0.0f);
  float width() const { return width_; }
  float height() const { return cap_; }
  // Signed distance in pixels from the letters' outline, negative inside.
  float Distance(float x, float y) const;

 private:
  struct Segment {
    Point a, b;
  };
  float scale_, cap_, half_stroke_, slant_, width_;
  std::vector<Segment> segments_;
};

// Small text on whole pixels: each grid unit becomes `scale` pixels; the
// strokes are `scale` pixels thick and cover any star pinned beneath them.
// PixelTextWidth gives the width that DrawPixelText draws.
int PixelTextWidth(const std::string& text, int scale, int gap = 2);
void DrawPixelText(Canvas& canvas, const std::string& text, int x, int y, int scale, Colour colour,
                   int gap = 2);

}  // namespace orv::art
