// The game's icon, painted: the interceptor on a rounded square of deep space.

#include "tools/artgen/icon.h"

#include <algorithm>
#include <cmath>

#include "tools/artgen/painting.h"
#include "tools/artgen/quantize.h"
#include "tools/artgen/ships.h"

namespace orv::art {

namespace {

constexpr int kCorner = 12;  // radius of the square's rounded corners

// How far (x, y) lies inside the rounded square, in pixels; below 0 outside.
float Inside(int x, int y) {
  const float cx = std::clamp(x + 0.5f, float(kCorner), float(kIconSize - kCorner));
  const float cy = std::clamp(y + 0.5f, float(kCorner), float(kIconSize - kCorner));
  return kCorner - std::hypot(x + 0.5f - cx, y + 0.5f - cy);
}

}  // namespace

assets::IndexedImage Icon() {
  Canvas c(kIconSize, kIconSize);
  // Deep blue space, lighter towards the top, with violet clouds.
  for (int y = 0; y < kIconSize; ++y)
    for (int x = 0; x < kIconSize; ++x) c.at(x, y) = Mix(Colour{4, 5, 16}, Colour{1, 1, 6}, y / 63.0f);
  Nebula(c, 21, Colour{1, 0.2f, 1.2f}, 18, 14);
  StarField(c, 5, 40);
  // A red giant's limb low on the left, as on the title screen.
  PlanetLook giant;
  giant.cx = 4;
  giant.cy = 92;
  giant.radius = 46;
  giant.light_x = 1;
  giant.light_y = -0.7f;
  giant.light_z = 0.15f;
  giant.dark = {0, 0, 0};
  giant.bright = {54, 0, 0};
  giant.bands = 0.9f;
  giant.rim = {30, 12, 0};
  giant.seed = 5;
  Planet(c, giant);
  // The engines' glow under the interceptor, three times its game size.
  Glow(c, 32, 56, 12, Colour{40, 20, 0}, 2);
  PinShip(c, PlayerShip(), 4, 7, 3);
  // The rim: a line of grey light along the edge of the square, with
  // nothing (index 0) outside it.
  constexpr int kRim = 25;  // grey 32 of 63
  for (int y = 0; y < kIconSize; ++y)
    for (int x = 0; x < kIconSize; ++x) {
      const float d = Inside(x, y);
      if (d < 0) c.Pin(x, y, 0);
      else if (d < 1.2f) c.Pin(x, y, kRim);
    }
  return Quantize(c);
}

}  // namespace orv::art
