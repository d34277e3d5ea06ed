#pragma once
// The colours the game's pictures are seen in: the VGA mode-13 defaults in
// entries 0 to 55 and the red ramp that the loading screen writes into
// entries 56 to 255 (entry 55 + i gets red i / 3.2 rounded, halves to even).

#include <array>
#include <cstdint>

namespace orv::assets {

struct Rgb8 {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb8&) const = default;
};

// 6-bit components, as the palette registers hold them.
struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;
};

// The first entry of the red ramp; pictures shown before the ramp is
// written (the loading picture) stay below it.
inline constexpr int kFirstRampEntry = 56;

const std::array<Rgb6, 256>& GamePalette6();
// The same colours as a screen shows them: c x 255 / 63, rounded.
const std::array<Rgb8, 256>& GamePalette();

Rgb8 ToRgb8(Rgb6 c);

}  // namespace orv::assets
