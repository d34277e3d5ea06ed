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
