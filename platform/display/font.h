#pragma once
// The code page 437 fonts of the VGA: 8 x 8 for the graphics screen, 8 x 16
// for the text screen. One byte a row, the leftmost pixel in the high bit.
// Made at build time by tools/fontgen.

#include <cstdint>

namespace orv {

extern const uint8_t kFont8x8[256][8];
extern const uint8_t kFont8x16[256][16];

}  // namespace orv
