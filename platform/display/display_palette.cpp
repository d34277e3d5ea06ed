// The palette the VGA loads when it enters mode 13.

#include "platform/display/display.h"

namespace orv {

namespace {

using Palette = std::array<PaletteEntry, 256>;

// One hue wheel of 24 entries, from blue through magenta, red, yellow,
// green and cyan back towards blue, built from five component levels
// (lowest to highest).
void AddHueWheel(Palette& palette, int first, const std::array<uint8_t, 5>& level) {
  const uint8_t lo = level[0], hi = level[4];
  for (int step = 0; step < 24; ++step) {
    int phase = step / 4, k = step % 4;
    uint8_t rising = level[k], falling = level[4 - k];
    PaletteEntry& e = palette[first + step];
    switch (phase) {
      case 0: e = {rising, lo, hi}; break;   // blue -> magenta
      case 1: e = {hi, lo, falling}; break;  // magenta -> red
      case 2: e = {hi, rising, lo}; break;   // red -> yellow
      case 3: e = {falling, hi, lo}; break;  // yellow -> green
      case 4: e = {lo, hi, rising}; break;   // green -> cyan
      case 5: e = {lo, falling, hi}; break;  // cyan -> blue
    }
  }
}

Palette MakeDefaultPalette() {
  Palette p{};
  // The 16 colours of the text modes.
  const PaletteEntry ega[16] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) p[i] = ega[i];
  // A grey ramp.
  const uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) p[16 + i] = {grey[i], grey[i], grey[i]};
  // Nine hue wheels: three intensities, each in high, medium and low saturation.
  const std::array<uint8_t, 5> levels[9] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  for (int w = 0; w < 9; ++w) AddHueWheel(p, 32 + 24 * w, levels[w]);
  // 248 to 255 stay black.
  return p;
}

}  // namespace

const Palette& DefaultPalette() {
  static const Palette palette = MakeDefaultPalette();
  return palette;
}

}  // namespace orv
