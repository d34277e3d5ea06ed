#pragma once
// Painting routines the pictures are made of: stars, nebulae, planets,
// glows and lettering.

#include <cstdint>
#include <functional>

#include "tools/artgen/canvas.h"
#include "tools/artgen/lettering.h"
#include "tools/assetmaker/indexed_png.h"

namespace orv::art {

// Some colours that the palette holds exactly (palette units).
namespace colours {
inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{63, 63, 63};
inline constexpr Colour kRed{63, 0, 0};
inline constexpr Colour kOrange{63, 31, 0};
inline constexpr Colour kAmber{63, 47, 0};
inline constexpr Colour kYellow{63, 63, 0};
inline constexpr Colour kPaleYellow{63, 63, 21};
}  // namespace colours

// Single-pixel stars pinned to grey, white and a few tinted entries; the
// brightest get a faint cross. `keep(x, y)` says where stars may go.
void StarField(Canvas& canvas, uint32_t seed, int count,
               const std::function<bool(int, int)>& keep = nullptr);

// Clouds of `tint` light, `strength` at their densest, over the whole canvas.
void Nebula(Canvas& canvas, uint32_t seed, Colour tint, float scale, float strength,
            float threshold = 0.45f);

// Light that fades with distance from (cx, cy), reaching zero at `radius`.
void Glow(Canvas& canvas, float cx, float cy, float radius, Colour colour, float power = 2.0f);

struct PlanetLook {
  float cx, cy, radius;
  float light_x, light_y, light_z;  // towards the sun, normalised by the routine
  Colour dark, bright;              // the surface from shadow to full light
  float bands = 0;                  // strength of latitude bands (gas giants)
  float craters = 0;                // strength of a mottled surface
  Colour rim{0, 0, 0};              // atmosphere on the lit limb
  uint32_t seed = 1;
};
void Planet(Canvas& canvas, const PlanetLook& look);

// The colour of a letter's face from its top (0) to its bottom (1).
using FaceGradient = std::function<Colour(float)>;
Colour ChromeFire(float v);  // sky-grey chrome above, fire below a sharp horizon
Colour Fire(float v);        // pale yellow through orange to deep red
Colour Steel(float v);       // white to mid grey

struct TextLook {
  FaceGradient face = ChromeFire;
  float bevel = 2.0f;     // pixels of sloped edge
  float outline = 1.0f;   // pixels of black around the letters
  float glow = 0.0f;      // pixels the glow reaches beyond the outline
  Colour glow_colour{40, 0, 0};
};
// Draws `shape` with its top left corner at (x, y); the letters and their
// outline cover the stars pinned beneath them.
void DrawText(Canvas& canvas, const TextShape& shape, float x, float y, const TextLook& look);

// Pins the coloured pixels of `ship` with its top left corner at (left,
// top), each as a block of `scale` x `scale` pixels.
void PinShip(Canvas& c, const assets::IndexedImage& ship, int left, int top, int scale);

// Copies hand-drawn pixels (pinned palette indices), each `scale` pixels
// square; index 0 is left transparent.
void DrawSprite(Canvas& canvas, const std::vector<std::string>& rows,
                const std::function<int(char)>& index_of, int x, int y, int scale = 1);

}  // namespace orv::art
