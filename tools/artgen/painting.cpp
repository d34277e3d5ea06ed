// The painting routines the pictures are made of: stars, nebulae, planets, glows, lettering.

#include "tools/artgen/painting.h"

#include <cmath>

#include "tools/artgen/noise.h"

namespace orv::art {

// A star's place, brightness and tint are hashed from its number and the seed, each with its own
// second argument. A star refused by `keep` is dropped, not moved, so the others stay where they
// were and fewer than `count` may appear.
void StarField(Canvas& canvas, uint32_t seed, int count, const std::function<bool(int, int)>& keep) {
  // Grey ramp entries from dim to bright, then white.
  static const int kGreys[] = {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 15};
  for (int i = 0; i < count; ++i) {
    int x = int(Hash(i, 1, seed) * canvas.width());
    int y = int(Hash(i, 2, seed) * canvas.height());
    if (keep && !keep(x, y)) continue;
    // Cubing pushes values down: a hash of 0.5 becomes 0.125, which is level 1 of 14.
    float b = std::pow(Hash(i, 3, seed), 3.0f);  // most stars are faint
    // The factor stays just under 15 so that a hash of exactly 1 still gives level 14, the last
    // entry of kGreys.
    int level = int(b * 14.99f);
    int index = kGreys[level];
    float tint = Hash(i, 4, seed);
    // The tests run in order on one tint value. Above level 8, blue gets only 0.2 to 0.26; at
    // levels 7 and 8, where the first two fail, it gets everything below 0.26.
    if (level > 8 && tint < 0.12f) index = 11;       // pale cyan
    else if (level > 8 && tint < 0.2f) index = 14;   // pale yellow
    else if (level > 6 && tint < 0.26f) index = 9;   // pale blue
    canvas.Pin(x, y, index);
    if (level >= 13) {
      const int arm = level == 14 ? 23 : 20;
      canvas.Pin(x - 1, y, arm);
      canvas.Pin(x + 1, y, arm);
      canvas.Pin(x, y - 1, arm);
      canvas.Pin(x, y + 1, arm);
    }
  }
}

void Nebula(Canvas& canvas, uint32_t seed, Colour tint, float scale, float strength, float threshold) {
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      // `scale` is the size of a noise cell in pixels, so a larger value gives broader clouds; it
      // must not be 0.
      float wx = x / scale, wy = y / scale;
      // Warp the coordinates by another noise so that the clouds swirl.
      float qx = Fractal(wx + 3.1f, wy + 1.7f, seed + 7, 4);
      float qy = Fractal(wx + 8.3f, wy + 2.8f, seed + 13, 4);
      float n = Fractal(wx + 2.5f * qx, wy + 2.5f * qy, seed, 6);
      // Noise below the threshold adds no light, which leaves dark gaps between the clouds.
      // Squaring the density below thins their edges: half density gives a quarter of the
      // strength.
      float density = SmoothStep(threshold, 0.85f, n);
      canvas.Add(x, y, tint * (strength * density * density));
    }
  }
}

void Glow(Canvas& canvas, float cx, float cy, float radius, Colour colour, float power) {
  int x0 = std::max(0, int(cx - radius)), x1 = std::min(canvas.width() - 1, int(cx + radius));
  int y0 = std::max(0, int(cy - radius)), y1 = std::min(canvas.height() - 1, int(cy + radius));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
      // Besides trimming the box to a circle, this keeps the base of the power below from going
      // negative, which would give NaN for a fractional `power`.
      if (d >= 1) continue;
      float k = std::pow(1 - d, power);
      canvas.Add(x, y, colour * k);
      // With power 2 this holds for d below about 0.29, so a glow of radius 12 clears stars within
      // some 3.5 pixels of its centre.
      if (k > 0.5f) canvas.Unpin(x, y);  // stars vanish in the glare
    }
  }
}

// Paints the disc as a lit sphere, then adds haze around it. Stars behind it must be pinned first,
// since the disc unpins what it covers. The radius and the light vector must not be zero.
void Planet(Canvas& canvas, const PlanetLook& p) {
  float ll = std::sqrt(p.light_x * p.light_x + p.light_y * p.light_y + p.light_z * p.light_z);
  float lx = p.light_x / ll, ly = p.light_y / ll, lz = p.light_z / ll;
  int x0 = std::max(0, int(p.cx - p.radius - 2)), x1 = std::min(canvas.width() - 1, int(p.cx + p.radius + 2));
  int y0 = std::max(0, int(p.cy - p.radius - 2)), y1 = std::min(canvas.height() - 1, int(p.cy + p.radius + 2));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // (nx, ny, nz) is the sphere's unit normal at this pixel, with nz towards the viewer.
      float nx = (x + 0.5f - p.cx) / p.radius, ny = (y + 0.5f - p.cy) / p.radius;
      float r2 = nx * nx + ny * ny;
      float r = std::sqrt(r2);
      // Softens the edge over one pixel: full half a pixel inside the limb, none half a pixel
      // outside.
      float coverage = Clamp01((1 - r) * p.radius + 0.5f);
      if (coverage <= 0) continue;
      float nz = std::sqrt(std::max(0.0f, 1 - r2));
      float light = nx * lx + ny * ly + nz * lz;
      float lit = SmoothStep(-0.15f, 0.9f, light);
      // Surface pattern, fixed to the sphere's latitude for bands.
      float pattern = 0.5f;
      if (p.bands > 0) {
        // Dividing by the half height of the disc at this column bends the bands round the sphere.
        // Just past the limb nx can exceed 1 and the root becomes NaN; std::max then returns its
        // first argument, so 0.2 must stay first.
        float lat = ny / std::max(0.2f, std::sqrt(1 - nx * nx));
        float wobble = Fractal(nx * 3 + 5, lat * 2, p.seed + 3, 3) * 1.5f;
        pattern = 0.5f + p.bands * (std::sin(lat * 11 + wobble * 4) * 0.5f +
                                    (Fractal(nx * 6, lat * 18, p.seed, 4) - 0.5f));
      }
      if (p.craters > 0) {
        // The divisor shrinks from 1.4 at the centre to 0.4 at the limb, so the mottling gets
        // finer there, as if seen at a slant.
        pattern += p.craters * (Fractal(nx * 7 / (0.4f + nz), ny * 7 / (0.4f + nz), p.seed + 9, 5) - 0.5f);
      }
      // The pattern scales the light rather than replacing it: 0 leaves 30 percent, 0.5 leaves 90,
      // and the shadow side stays dark whatever the pattern.
      Colour surface = Mix(p.dark, p.bright, Clamp01(lit * (0.3f + 1.2f * Clamp01(pattern))));
      // The lit limb glows with the atmosphere.
      float limb = std::exp(-(1 - r) * p.radius / 2.5f) * SmoothStep(0.0f, 0.6f, light + 0.2f);
      surface = surface + p.rim * limb;
      canvas.Blend(x, y, surface, coverage);
      if (coverage > 0.5f) canvas.Unpin(x, y);  // no star shines through
    }
  }
  // Thin haze just outside the lit limb.
  if (p.rim.r + p.rim.g + p.rim.b > 0) {
    // A second pass, because these pixels lie outside the disc: light is added to the background
    // and pinned stars stay.
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        float dx = (x + 0.5f - p.cx), dy = (y + 0.5f - p.cy);
        float d = std::hypot(dx, dy) - p.radius;
        if (d <= 0 || d > 5) continue;
        float facing = (dx * lx + dy * ly) / std::hypot(dx, dy);
        canvas.Add(x, y, p.rim * (0.7f * std::pow(1 - d / 5, 2.0f) * SmoothStep(-0.1f, 0.7f, facing)));
      }
    }
  }
}

// The two branches do not meet at 0.52: grey drops straight to dark red, which makes the horizon
// sharp. Below it, red is reached at 0.76 and amber at 1.
Colour ChromeFire(float v) {
  using namespace colours;
  if (v < 0.52f) {
    // Sky: bright at the top, a cool grey towards the horizon.
    return Mix(Colour{63, 63, 63}, Colour{26, 28, 36}, SmoothStep(0.0f, 0.52f, v));
  }
  float t = (v - 0.52f) / 0.48f;
  if (t < 0.5f) return Mix(Colour{24, 0, 0}, kRed, t / 0.5f);
  return Mix(kRed, kAmber, (t - 0.5f) / 0.5f);
}

// Neighbouring ramps share their end colours at 0.35 and 0.7, so no seam shows.
Colour Fire(float v) {
  using namespace colours;
  if (v < 0.35f) return Mix(kPaleYellow, kAmber, v / 0.35f);
  if (v < 0.7f) return Mix(kAmber, Colour{63, 10, 0}, (v - 0.35f) / 0.35f);
  return Mix(Colour{63, 10, 0}, Colour{40, 0, 0}, (v - 0.7f) / 0.3f);
}

Colour Steel(float v) { return Mix(Colour{63, 63, 63}, Colour{24, 24, 24}, SmoothStep(0, 1, v)); }

// Each pixel is built from the back forwards: glow, black outline, then face. The distance field
// drives all three, so their edges follow the same contour.
void DrawText(Canvas& canvas, const TextShape& shape, float x0, float y0, const TextLook& look) {
  const float reach = look.outline + look.glow + 1;
  int xa = std::max(0, int(x0 - reach)), xb = std::min(canvas.width() - 1, int(x0 + shape.width() + reach));
  int ya = std::max(0, int(y0 - reach)), yb = std::min(canvas.height() - 1, int(y0 + shape.height() + reach));
  const float lx = -0.55f, ly = -0.83f;  // light from the upper left
  for (int y = ya; y <= yb; ++y) {
    for (int x = xa; x <= xb; ++x) {
      float px = x + 0.5f - x0, py = y + 0.5f - y0;
      float d = shape.Distance(px, py);
      if (d > reach) continue;
      if (look.glow > 0 && d > look.outline) {
        float g = 1 - (d - look.outline) / look.glow;
        if (g > 0) canvas.Add(x, y, look.glow_colour * (g * g));
      }
      canvas.Blend(x, y, colours::kBlack, look.outline + 0.5f - d);
      if (d < look.outline) canvas.Unpin(x, y);  // no star shines through the letters
      float cover = Clamp01(0.5f - d);
      if (cover <= 0) continue;
      Colour face = look.face(Clamp01(py / shape.height()));
      // -d is the depth inside the letter; only this border strip is shaded, which also spares the
      // flat face four more distance scans per pixel.
      if (look.bevel > 0 && -d < look.bevel) {
        // Differences of the distance across one pixel give the direction out of the letter.
        float gx = shape.Distance(px + 0.5f, py) - shape.Distance(px - 0.5f, py);
        float gy = shape.Distance(px, py + 0.5f) - shape.Distance(px, py - 0.5f);
        float len = std::hypot(gx, gy);
        // On a stroke's centre line the differences can cancel, leaving no direction to divide by.
        if (len > 1e-4f) {
          float facing = (gx * lx + gy * ly) / len;  // the edge's slope facing the light
          // 1 at the outline, falling to 0 at the bevel's depth: with a bevel of 2, half a pixel
          // inside gives 0.75.
          float edge = 1 - (-d) / look.bevel;
          face = face * (1 + 0.45f * facing * edge);
          if (facing > 0) face = face + Colour{63, 63, 63} * (0.35f * facing * edge);
        }
      }
      canvas.Blend(x, y, face, cover);
    }
  }
}

// Pinning keeps the ship's exact palette entries out of the dither. At scale 3 from (4, 7), ship
// pixel (2, 1) fills columns 10 to 12 and rows 10 to 12.
void PinShip(Canvas& c, const assets::IndexedImage& ship, int left, int top, int scale) {
  for (int y = 0; y < ship.height; ++y)
    for (int x = 0; x < ship.width; ++x)
      if (int p = ship.at(x, y))
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) c.Pin(left + x * scale + dx, top + y * scale + dy, p);
}

// Rows may differ in length, as each is walked to its own end.
void DrawSprite(Canvas& canvas, const std::vector<std::string>& rows,
                const std::function<int(char)>& index_of, int x, int y, int scale) {
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      int index = index_of(rows[r][c]);
      if (index == 0) continue;
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx) canvas.Pin(x + int(c) * scale + dx, y + int(r) * scale + dy, index);
    }
  }
}

}  // namespace orv::art
