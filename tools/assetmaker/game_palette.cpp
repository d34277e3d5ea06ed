// The colours the game's pictures are seen in: the VGA defaults and the loading screen's red ramp.

#include "tools/assetmaker/game_palette.h"

#include <cmath>

#include "platform/display/display.h"

namespace orv::assets {

namespace {

std::array<Rgb6, 256> MakePalette6() {
  std::array<Rgb6, 256> p{};
  const auto& vga = DefaultPalette();
  for (int i = 0; i < kFirstRampEntry; ++i) p[i] = {vga[i].red, vga[i].green, vga[i].blue};
  // The divisor is the float nearest 3.2, slightly above it, and this decides the halves: 24 /
  // divisor falls just under 7.5 and gives 7, where a double 3.2 would give 8. Steps 1 to 200 fill
  // entries 56 to 255.
  const double divisor = static_cast<double>(3.2f);
  for (int i = 1; i <= 200; ++i) {
    p[55 + i] = {static_cast<uint8_t>(std::nearbyint(i / divisor)), 0, 0};
  }
  return p;
}

}  // namespace

Rgb8 ToRgb8(Rgb6 c) {
  // Adding 31, half of 63, rounds the whole-number division: 31 becomes 7936 / 63 = 125.
  // Components must not exceed 63, or the result overflows the byte.
  auto up = [](uint8_t v) { return static_cast<uint8_t>((v * 255 + 31) / 63); };
  return {up(c.r), up(c.g), up(c.b)};
}

const std::array<Rgb6, 256>& GamePalette6() {
  static const std::array<Rgb6, 256> palette = MakePalette6();
  return palette;
}

const std::array<Rgb8, 256>& GamePalette() {
  static const std::array<Rgb8, 256> palette = [] {
    std::array<Rgb8, 256> p{};
    for (int i = 0; i < 256; ++i) p[i] = ToRgb8(GamePalette6()[i]);
    return p;
  }();
  return palette;
}

}  // namespace orv::assets
