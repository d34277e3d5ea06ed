#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/rig.h"

namespace orv {
namespace {

TEST(RandomTest, SequenceFromStartAndAfterRandomize) {
  Rig rig;
  EXPECT_FLOAT_EQ(rig.machine.Random(), 0.7055475f);
  // Randomize keeps the low 8 bits of the state and mixes the seed's top words.
  Rig seeded;
  seeded.machine.Randomize(10);
  // 10.0 = 0x4024000000000000: 0x4024 ^ 0x0000 into bits 8..23, low byte of 327680 (0).
  uint32_t x = 0x402400;
  x = (16598013u * x + 12820163u) & 0xFFFFFF;
  EXPECT_FLOAT_EQ(seeded.machine.Random(), static_cast<float>(x) / 16777216.0f);
}

TEST(TimerTest, CountsClockTicksAndPassesMidnight) {
  Rig rig(86400.0 - 0.01);  // just before midnight
  float before = rig.machine.Timer();
  EXPECT_NEAR(before, 86400.0 - 0.01, 0.06);
  // Poll the clock until it has moved on two seconds: it is not wrapped.
  float now = before;
  while (now - before < 2.0f) now = rig.machine.Timer();
  EXPECT_GT(now, 86400.0f);
  // It moves on in whole clock ticks (single precision blurs them a little).
  float next = now;
  while (next == now) next = rig.machine.Timer();
  EXPECT_NEAR(next - now, kClockTickSeconds, 0.008);
}

}  // namespace
}  // namespace orv
