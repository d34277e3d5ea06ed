#pragma once
// Time on the machine: nanoseconds since the machine started.

#include <cstdint>
#include <limits>

namespace orv {

using Nanos = int64_t;

constexpr Nanos kMicrosecond = 1000;
constexpr Nanos kMillisecond = 1000 * kMicrosecond;
constexpr Nanos kSecond = 1000 * kMillisecond;
constexpr Nanos kForever = std::numeric_limits<Nanos>::max();

// The PC's timer chip runs at 1193180 Hz; the system clock ticks every
// 65536 of its periods (about 18.2 times a second).
constexpr double kTimerClockHz = 1193180.0;
constexpr double kClockTickSeconds = 65536.0 / kTimerClockHz;

// One frame of the VGA's 70 Hz refresh.
constexpr Nanos kFrame = kSecond / 70;

}  // namespace orv
