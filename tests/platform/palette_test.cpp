// The default palette of the graphics screen: the text colours, the greys and the hue wheels.

#include <gtest/gtest.h>

#include "platform/display/display.h"

namespace orv {
namespace {

bool Same(const PaletteEntry& e, int r, int g, int b) {
  return e.red == r && e.green == g && e.blue == b;
}

TEST(DefaultPaletteTest, TextColoursGreysAndHueWheels) {
  const auto& p = DefaultPalette();
  // Entry 6 breaks the pattern: it is 42, 21, 0 where the others would suggest 42, 42, 0. Entries
  // 8 to 15 are the regular first eight with 21 added to each component, so 9 is 21, 21, 63.
  const int text[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                           {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                           {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                           {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i)
    EXPECT_TRUE(Same(p[i], text[i][0], text[i][1], text[i][2])) << i;

  // Samples at the edges of the blocks. A wheel takes 24 entries, four from one pure hue to the
  // next: 32 is blue, 36 magenta, and 56 starts the paler wheel.
  const struct {
    int index, r, g, b;
  } others[] = {
      {16, 0, 0, 0},    {24, 28, 28, 28},  {31, 63, 63, 63},  {32, 0, 0, 63},
      {34, 31, 0, 63},  {36, 63, 0, 63},   {40, 63, 0, 0},    {44, 63, 63, 0},
      {48, 0, 63, 0},   {52, 0, 63, 63},   {55, 0, 16, 63},   {56, 31, 31, 63},
      {80, 45, 45, 63}, {104, 0, 0, 28},   {128, 14, 14, 28}, {176, 0, 0, 16},
      {247, 11, 12, 16}, {248, 0, 0, 0},   {255, 0, 0, 0},
  };
  for (const auto& o : others) EXPECT_TRUE(Same(p[o.index], o.r, o.g, o.b)) << o.index;
}

}  // namespace
}  // namespace orv
