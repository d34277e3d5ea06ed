// Drawing on the graphics screen: pixels, lines, boxes and circles, all
// clipped to the viewport. Outlines cost per point, whether or not the
// point falls inside the viewport; fills cost per pixel filled.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/errors.h"
#include "platform/core/pacing.h"
#include "platform/display/display.h"

namespace orv {

namespace {

uint8_t ColourByte(int colour) { return static_cast<uint8_t>(colour); }

}  // namespace

void Display::PlotClipped(int x, int y, uint8_t colour) {
  if (!InViewport(x, y)) return;
  pixels_[y * kWidth + x] = colour;
  dirty_ = true;
}

// Bresenham's line, both ends included.
Nanos Display::LineOfPoints(int x1, int y1, int x2, int y2, uint8_t colour) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  Nanos points = 0;
  for (;;) {
    PlotClipped(x1, y1, colour);
    ++points;
    if (x1 == x2 && y1 == y2) break;
    int twice = 2 * error;
    if (twice >= dy) error += dy, x1 += sx;
    if (twice <= dx) error += dx, y1 += sy;
  }
  return points * pacing::kPlottedPoint;
}

Nanos Display::FillClipped(int x1, int y1, int x2, int y2, uint8_t colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, view_x1_), x2 = std::min(x2, view_x2_);
  y1 = std::max(y1, view_y1_), y2 = std::min(y2, view_y2_);
  if (x1 > x2 || y1 > y2) return pacing::kOperation;
  for (int y = y1; y <= y2; ++y)
    std::fill(pixels_.begin() + y * kWidth + x1, pixels_.begin() + y * kWidth + x2 + 1, colour);
  dirty_ = true;
  return static_cast<Nanos>(x2 - x1 + 1) * (y2 - y1 + 1) * pacing::kFilledPixel;
}

Nanos Display::PlotPixel(int x, int y, int colour) {
  RequireGraphics();
  PlotClipped(x, y, ColourByte(colour));
  return pacing::kPlottedPoint;
}

Nanos Display::DrawLine(int x1, int y1, int x2, int y2, int colour) {
  RequireGraphics();
  return LineOfPoints(x1, y1, x2, y2, ColourByte(colour));
}

Nanos Display::DrawBox(int x1, int y1, int x2, int y2, int colour) {
  RequireGraphics();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const uint8_t c = ColourByte(colour);
  Nanos cost = LineOfPoints(x1, y1, x2, y1, c);
  if (y2 > y1) cost += LineOfPoints(x1, y2, x2, y2, c);
  if (y2 - y1 > 1) {
    cost += LineOfPoints(x1, y1 + 1, x1, y2 - 1, c);
    if (x2 > x1) cost += LineOfPoints(x2, y1 + 1, x2, y2 - 1, c);
  }
  return cost;
}

Nanos Display::FillBox(int x1, int y1, int x2, int y2, int colour) {
  RequireGraphics();
  return FillClipped(x1, y1, x2, y2, ColourByte(colour));
}

// The midpoint circle. The screen's pixels are taller than wide, so a
// vertical offset v is drawn as (213 v + 128) / 256 to look round.
Nanos Display::DrawCircle(int x, int y, double radius, int colour) {
  RequireGraphics();
  const double r = std::nearbyint(radius);  // halves to even
  if (std::isnan(r) || r < 0) Fail(kIllegalFunctionCall);
  if (r > 32767) Fail(kOverflow);
  const uint8_t c = ColourByte(colour);
  auto squash = [](int v) { return (213 * v + 128) / 256; };
  auto plot_mirrored = [&](int h, int v) {
    const int s = squash(v);
    PlotClipped(x + h, y + s, c);
    PlotClipped(x - h, y + s, c);
    PlotClipped(x + h, y - s, c);
    PlotClipped(x - h, y - s, c);
  };
  int h = 0, v = static_cast<int>(r), decision = 1 - v;
  Nanos points = 0;
  while (h <= v) {
    plot_mirrored(h, v);
    plot_mirrored(v, h);
    points += 8;
    if (decision < 0) {
      decision += 2 * h + 3;
    } else {
      decision += 2 * (h - v) + 5;
      --v;
    }
    ++h;
  }
  return points * pacing::kPlottedPoint;
}

}  // namespace orv
