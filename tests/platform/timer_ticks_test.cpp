// A program that polls the clock sees every tick, at whatever time of day.

#include <gtest/gtest.h>

#include "tests/support/rig.h"

namespace orv {
namespace {

TEST(TimerTicksTest, PollingTheClockReachesEveryTickBoundary) {
  // Noon plus 290 s is one of the times where the start of a tick, rounded
  // to nanoseconds, fell a hair before the tick itself.
  for (double time_of_day : {12 * 3600.0, 0.0, 86000.0}) {
    SCOPED_TRACE(time_of_day);
    Rig rig(time_of_day);
    const float start = rig.machine.Timer();
    float now = start;
    int reads = 0;
    // About 40 reads a tick; far more means the clock stands still.
    while (now - start < 300.0f && ++reads < 1'000'000) now = rig.machine.Timer();
    EXPECT_GE(now - start, 300.0f);
  }
}

}  // namespace
}  // namespace orv
