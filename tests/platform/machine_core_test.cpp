// The machine's random generator, its clock, and its sleeps in loops that poll and in paced ones.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/support/rig.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

// Worked out by hand from the generator: the state x starts at 327680 and
// each draw makes it (16598013 x + 12820163) mod 2^24 and gives x / 2^24.
// Randomize(v) puts the top word of the double v, exclusive-or'ed with the
// word below it, into bits 8 to 23 of x and keeps bits 0 to 7.
struct Draws {
  const char* what;
  double seed;            // NaN: no Randomize
  int draws_before_seed;  // Random calls before Randomize
  float values[3];        // the next three Random values, exactly
};

const Draws kDraws[] = {
    // x: 11837123, 8949370, 9722709.
    {"from the start", NAN, 0, {0.705547512f, 0.53342402f, 0.579518616f}},
    // 10 = 0x4024'0000'0000'0000: x = 0x402400, as every game's stars begin.
    {"Randomize(10)", 10, 0, {0.574993312f, 0.237586617f, 0.529530823f}},
    // 0: x = 0, so the first draw is the increment alone, 12820163.
    {"Randomize(0)", 0, 0, {0.764141262f, 0.35764277f, 0.106862366f}},
    // -1 = 0xBFF0'0000'0000'0000: x = 0xBFF000.
    {"Randomize(-1)", -1, 0, {0.264873683f, 0.605445504f, 0.113454163f}},
    // 1000000 = 0x412E'8480'0000'0000: 0x412E ^ 0x8480 = 0xC5AE.
    {"Randomize(1000000)", 1000000, 0, {0.666332424f, 0.994819283f, 0.164082825f}},
    // 0.5 = 0x3FE0'0000'0000'0000: x = 0x3FE000.
    {"Randomize(0.5)", 0.5, 0, {0.515606105f, 0.603248239f, 0.87004596f}},
    // 3.14159 = 0x4009'21F9'F01B'866E: 0x4009 ^ 0x21F9 = 0x61F0.
    {"Randomize(3.14159)", 3.14159, 0, {0.366436183f, 0.300758004f, 0.0275166631f}},
    // -2.75 = 0xC006'0000'0000'0000: x = 0xC00600.
    {"Randomize(-2.75)", -2.75, 0, {0.107616603f, 0.545966744f, 0.885640442f}},
    // After one draw x = 11837123 = 0xB49EC3: Randomize(10) keeps its low
    // byte 0xC3, x = 0x4024C3.
    {"one draw, then Randomize(10)", 10, 1, {0.492133737f, 0.922139466f, 0.605449915f}},
};

TEST(RandomTest, SequencesFromStartAndAfterRandomize) {
  for (const Draws& d : kDraws) {
    SCOPED_TRACE(d.what);
    Rig rig;
    for (int i = 0; i < d.draws_before_seed; ++i) rig.machine.Random();
    if (!std::isnan(d.seed)) rig.machine.Randomize(d.seed);
    for (float value : d.values) EXPECT_EQ(rig.machine.Random(), value);
  }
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

// An observer's reading is what Timer gives at that moment, and it is no
// operation: no step boundary, no time spent, so a run observed goes as
// one that is not.
TEST(TimerTest, ATimerReadingIsTheTimersValueAndNoOperation) {
  for (const Reading& r : kReadingsOfTheDay) {
    SCOPED_TRACE(r.time);
    Rig rig((static_cast<double>(r.tick) + 0.5) * kClockTickSeconds);
    const uint64_t steps = rig.machine.boundaries();
    const Nanos clock = rig.machine.clock();
    EXPECT_EQ(rig.machine.TimerReading(), r.value);
    EXPECT_EQ(rig.machine.boundaries(), steps);
    EXPECT_EQ(rig.machine.clock(), clock);
    EXPECT_EQ(rig.machine.Timer(), r.value);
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

// The test host, counting how often the machine asks it for events and
// how often it sleeps.
struct CountingHost : HeadlessHost {
  int polls = 0, waits = 0;
  void Poll(std::vector<HostEvent>& events) override {
    ++polls;
    HeadlessHost::Poll(events);
  }
  bool Wait(Nanos until, WaitReason reason) override {
    ++waits;
    return HeadlessHost::Wait(until, reason);
  }
};

// A paced loop (a wipe) sleeps about once a frame, the finest step at
// which anything is shown, and presents at most once a frame, each frame
// a later state.
TEST(PaceTest, APacedLoopSleepsAboutOnceAFrame) {
  CountingHost host;
  Machine machine(host);
  machine.SetScreenMode(13);
  host.RecordFrames(true);
  const Nanos start = host.Now();
  const int waits_before = host.waits;
  for (int i = 0; host.Now() < start + kSecond; ++i)
    machine.PlotPixel(i % 320, i / 320 % 200, 1 + i / 64000);  // a colour a pass
  const int waits = host.waits - waits_before;
  EXPECT_LE(waits, kSecond / kFrame + 2);
  EXPECT_GE(waits, kSecond / kFrame - 2);
  ASSERT_GE(host.frames().size(), 60u);
  for (size_t i = 1; i < host.frames().size(); ++i) {
    EXPECT_GE(host.frames()[i].at - host.frames()[i - 1].at, kFrame);
    EXPECT_NE(host.frames()[i].display.pixels(), host.frames()[i - 1].display.pixels());
  }
}

// A host with a poll interval (the window's: a millisecond) is asked at
// most once in that much of its time, however many steps a paced loop
// makes meanwhile, and a key still comes in at the first step after it.
TEST(StepTest, AHostIsAskedAtMostOnceAPollIntervalAndItsKeysStillComeIn) {
  CountingHost host;
  host.SetPollInterval(kMillisecond);
  Machine machine(host);
  machine.SetScreenMode(13);
  const Nanos start = host.Now();
  const Nanos pressed = start + 300 * kMillisecond + 123 * kMicrosecond;
  host.PressAt(pressed, keys::Char('a'));
  const uint64_t steps_before = machine.boundaries();
  std::string key;
  Nanos seen = 0;
  // A wipe's pace: one point plotted a step, a pace wait about every frame.
  for (int i = 0; i < 400'000 && host.Now() < start + kSecond; ++i) {
    machine.PlotPixel(i % 320, i / 320 % 200, 9);
    if (key.empty() && !(key = machine.ReadKey()).empty()) seen = host.Now();
  }
  const Nanos elapsed = host.Now() - start;
  EXPECT_GE(elapsed, kSecond);
  EXPECT_LE(host.polls, elapsed / kMillisecond + 1);
  EXPECT_GT(machine.boundaries() - steps_before, 100u * static_cast<uint64_t>(host.polls));
  EXPECT_EQ(key, "a");
  EXPECT_GE(seen, pressed);
  EXPECT_LE(seen, pressed + kFrame + kMillisecond);  // a pace wait and a poll interval
}

}  // namespace
}  // namespace orv
