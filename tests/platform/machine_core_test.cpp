#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/support/rig.h"
#include "tests/support/temp_dir.h"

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

// A tick and the clock's reading during it: the time of day at which the
// tick begins (tick * 65536 / 1193180 s), cut to hundredths.
struct Reading {
  int64_t tick;
  const char* time;  // h:mm:ss.hh
  float value;       // h * 3600 + m * 60 + s + hundredths / 100
};

// Worked out by hand; after each, the exact start of the tick.
const Reading kReadingsOfTheDay[] = {
    {0, "0:00:00.00", 0.0f},             // midnight
    {1, "0:00:00.05", 0.05f},            // 0.0549 s
    {3, "0:00:00.16", 0.16f},            // 0.1648 s: 0.10 and 0.16, no 0.15
    {100, "0:00:05.49", 5.49f},          // 5.4925 s
    {786520, "11:59:59.99", 43199.99f},  // 43199.9989 s
    {786521, "12:00:00.05", 43200.05f},  // 43200.0539 s
    {1573038, "23:59:59.88", 86399.88f},  // 86399.8880 s
};

// Past midnight the hours go on: 24, 25 … The tick 1573040 is the last one
// to begin before midnight.
const Reading kReadingsPastMidnight[] = {
    {1573039, "23:59:59.94", 86399.94f},  // 86399.9429 s
    {1573040, "23:59:59.99", 86399.99f},  // 86399.9979 s
    {1573041, "24:00:00.05", 86400.05f},  // 86400.0528 s
    {1573042, "24:00:00.10", 86400.10f},  // 86400.1077 s
    {1574132, "24:00:59.97", 86459.97f},  // 86459.9765 s
};

TEST(TimerTest, ReadsTheTimeOfDayOfItsTickInWholeHundredths) {
  for (const Reading& r : kReadingsOfTheDay) {
    SCOPED_TRACE(r.time);
    Rig rig((static_cast<double>(r.tick) + 0.5) * kClockTickSeconds);  // within the tick
    EXPECT_EQ(rig.machine.Timer(), r.value);
  }
  // From within tick 1573038 the clock is polled on past midnight.
  Rig rig((1573038 + 0.5) * kClockTickSeconds);
  float reading = rig.machine.Timer();
  int64_t tick = 1573038;
  for (const Reading& r : kReadingsPastMidnight) {
    SCOPED_TRACE(r.time);
    while (tick < r.tick) {
      const float next = rig.machine.Timer();
      if (next == reading) continue;
      // Each tick moves the reading on by 5 or 6 hundredths.
      const long hundredths = std::lround((static_cast<double>(next) - reading) * 100);
      EXPECT_TRUE(hundredths == 5 || hundredths == 6) << hundredths;
      reading = next;
      ++tick;
    }
    EXPECT_EQ(reading, r.value);
  }
}

// ---- Idle detection: loops of polls with nothing else done ----

// Runs one pass of `mix`: K reads the keyboard, T the clock, E tests the
// end of the file on channel 1. Returns the key read, if any, and keeps the
// last clock reading in `reading`.
std::string PollOnce(Machine& m, const char* mix, float& reading) {
  std::string key;
  for (const char* p = mix; *p; ++p) {
    if (*p == 'K' && key.empty()) key = m.ReadKey();
    if (*p == 'T') reading = m.Timer();
    if (*p == 'E') m.AtEndOfFile(1);
  }
  return key;
}

const char* const kMixesWithTheClock[] = {"T", "KT", "TK", "KKT", "KTK", "TKK", "TE", "KTE", "TTTTK"};

TEST(IdleTest, AnyMixOfPollsThatReadsTheClockSleepsUntilEachNextTick) {
  TempDir dir;
  dir.Write("one.dat", "1\r\n");
  for (const char* mix : kMixesWithTheClock) {
    SCOPED_TRACE(mix);
    Rig rig;
    rig.machine.OpenFile("one.dat", FileMode::Read, 1);
    const float start = rig.machine.Timer();
    float reading = start, last = start;
    int ticks = 0;
    long passes = 0;
    // Alternating polls used to stand still here, the clock where it was.
    while (reading - start < 10.0f && ++passes < 1'000'000) {
      PollOnce(rig.machine, mix, reading);
      if (reading == last) continue;
      ++ticks;
      EXPECT_LT(reading - last, 0.07f) << "a tick was passed over";
      last = reading;
    }
    EXPECT_GE(reading - start, 10.0f);
    // Asleep after a few dozen polls in each tick.
    EXPECT_LT(passes * static_cast<long>(std::strlen(mix)), 100L * ticks);
  }
}

TEST(IdleTest, AKeyEndsTheSleepOfAnyMixThatReadsTheKeyboardAtOnce) {
  TempDir dir;
  dir.Write("one.dat", "1\r\n");
  for (const char* mix : {"K", "KT", "TK", "KKT", "KE", "EK", "KTE"}) {
    SCOPED_TRACE(mix);
    Rig rig;
    rig.machine.OpenFile("one.dat", FileMode::Read, 1);
    const Nanos start = rig.machine.clock();
    // A key at the next wait for one: the loop's first sleep.
    rig.host.Press(keys::Char('b'));
    const Nanos at = start + 3 * kSecond + 10 * kMillisecond;  // within a tick
    rig.host.PressAt(at, keys::Char('a'));
    float reading = 0;
    std::string key;
    int passes = 0;
    while ((key = PollOnce(rig.machine, mix, reading)).empty() && ++passes < 1'000'000) {
    }
    EXPECT_EQ(key, "b");
    EXPECT_EQ(rig.machine.clock(), start);
    while ((key = PollOnce(rig.machine, mix, reading)).empty() && ++passes < 1'000'000) {
    }
    EXPECT_EQ(key, "a");
    EXPECT_EQ(rig.machine.clock(), at);
  }
}

TEST(IdleTest, OnlyALoopThatPollsNothingButTheKeyboardSleepsUntilInput) {
  // With no key left in the script, a wait for input cannot end.
  Rig keys_only;
  EXPECT_THROW(for (int i = 0; i < 10; ++i) keys_only.machine.ReadKey(), ScriptEnded);
  for (const char* mix : {"KT", "KKT"}) {
    SCOPED_TRACE(mix);
    Rig rig;
    float reading = 0;
    const float start = rig.machine.Timer();
    while (reading - start < 2.0f) PollOnce(rig.machine, mix, reading);
  }
}

TEST(IdleTest, AKeyHandlerBetweenThePollsLeavesTheLoopReadingTheClock) {
  // The handler does something (it draws a random number); the loop it
  // interrupts still reads the clock, so it still sleeps tick by tick only.
  for (const char* mix : {"KKT", "KTK", "TKK", "KKKKT"}) {
    SCOPED_TRACE(mix);
    Rig rig;
    int runs = 0;
    rig.machine.SetKeyboardFlags(0);  // no lock state, as at start-up
    rig.machine.DefineKey(15, 0, 30);
    rig.machine.SetKeyHandler(15, [&] {
      ++runs;
      rig.machine.Random();
    });
    rig.machine.EnableKey(15);
    // Held for a while, short of the key's repeat.
    for (Nanos at : {kSecond, 2 * kSecond + 20 * kMillisecond, 3 * kSecond + 40 * kMillisecond})
      rig.host.PressAt(at, keys::Char('a'), 400 * kMillisecond);
    const float start = rig.machine.Timer();
    float reading = start, last = start;
    while (reading - start < 5.0f) {
      PollOnce(rig.machine, mix, reading);
      EXPECT_LT(reading - last, 0.07f) << "a tick was passed over";
      last = reading;
    }
    EXPECT_EQ(runs, 3);
  }
}

}  // namespace
}  // namespace orv
