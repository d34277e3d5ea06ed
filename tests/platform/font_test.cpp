// The machine's two fonts: a glyph of its own for every code page 437 character.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/display/font.h"

namespace orv {
namespace {

// Console fonts show characters they lack with look-alikes (double box
// lines as single ones, say); the machine's fonts give every code page 437
// character a glyph of its own, and only the three blanks share one.
TEST(FontTest, EveryCharacterHasAGlyphOfItsOwn) {
  auto blank = [](int code) { return code == 0 || code == 32 || code == 255; };
  for (int a = 0; a < 256; ++a) {
    for (int b = a + 1; b < 256; ++b) {
      if (blank(a) && blank(b)) continue;
      EXPECT_NE(std::memcmp(kFont8x8[a], kFont8x8[b], 8), 0) << "8 x 8: " << a << " " << b;
      EXPECT_NE(std::memcmp(kFont8x16[a], kFont8x16[b], 16), 0) << "8 x 16: " << a << " " << b;
    }
  }
  for (int row = 0; row < 16; ++row) EXPECT_EQ(kFont8x16[32][row], 0);
}

}  // namespace
}  // namespace orv
