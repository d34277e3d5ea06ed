// Music strings, tones and the bell on the headless machine: what goes
// into the queue, when it plays, and when the machine waits for it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "tests/support/rig.h"

namespace orv {
namespace {

// An entry as the tests write it: kind, frequency, queue ticks.
struct Part {
  SoundKind kind;
  double frequency;
  int ticks;
  bool operator==(const Part&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Part& p) {
  static const char* const kNames[] = {"Tone", "Gap", "Rest", "Bell"};
  return out << kNames[static_cast<int>(p.kind)] << "(" << p.frequency << " Hz, " << p.ticks
             << ")";
}

std::vector<Part> Parts(Machine& m) {
  std::vector<Part> parts;
  for (const SoundEntry& e : m.sound().History())
    parts.push_back({e.kind, e.frequency, e.ticks});
  return parts;
}

Part Tone(double f, int ticks) { return {SoundKind::Tone, f, ticks}; }
Part Gap(int ticks) { return {SoundKind::Gap, 0, ticks}; }
Part Rest(int ticks) { return {SoundKind::Rest, 0, ticks}; }

int ErrorOf(Machine& m, const std::string& music) {
  try {
    m.PlayMusic(music);
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

TEST(MusicStringTest, QueuesNotesAndRestsWithTheirDurations) {
  struct Case {
    const char* music;
    std::vector<Part> parts;
  };
  const Case cases[] = {
      // The game's own figures.
      {"MB T255 L20 O0 G", {Tone(98, 22), Gap(3)}},
      {"MB T255 L8 O4 A", {Tone(1760, 61), Gap(7)}},
      {"MB T200 L32 O2 E", {Tone(330, 19), Gap(1)}},
      {"L4 T120 O4 A", {Tone(1760, 262), Gap(37)}},
      // Articulation: staccato, legato, and back to normal.
      {"MB MS T120 O4 A", {Tone(1760, 225), Gap(75)}},
      {"MB ML T120 O4 A MN A", {Tone(1760, 300), Tone(1760, 262), Gap(37)}},
      // Dots add a half, then a quarter, of the note.
      {"MB T120 O4 A.", {Tone(1760, 393), Gap(55)}},
      {"MB T120 O4 A..", {Tone(1760, 459), Gap(64)}},
      // A short note's gap of 0 is left out.
      {"MB T255 L64 O4 A", {Tone(1760, 6)}},
      // Lengths: a number after the note, 0 meaning the default.
      {"MB T120 L8 O4 A4 A0", {Tone(1760, 262), Gap(37), Tone(1760, 130), Gap(18)}},
      // Rests and note numbers; P0 queues nothing.
      {"MB T120 L4 P4 N0 P0 P8.", {Rest(300), Rest(300), Rest(225)}},
      {"MB T255 L64 N1 N84 N59", {Tone(65, 6), Tone(7902, 6), Tone(1865, 6)}},
      // Sharps and flats: B flat is A sharp, D flat is C sharp.
      {"MB T255 L64 O4 B- A# C# D- F+", {Tone(1865, 6), Tone(1865, 6), Tone(1109, 6),
                                         Tone(1109, 6), Tone(1480, 6)}},
      // Octave limits: > at 6 and < at 0 change nothing.
      {"MB T255 L64 O6 > A O0 < C", {Tone(7040, 6), Tone(65, 6)}},
      {"MB T255 L64 O3 >>>> C <<<<<<< C", {Tone(4186, 6), Tone(65, 6)}},
      // Blanks anywhere, small letters, five digits only at the end.
      {"mb t 2 55 l64 o 4 a", {Tone(1760, 6)}},
      {"MB T255 L64 O4 A00064", {Tone(1760, 6)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    Rig rig;
    rig.machine.PlayMusic(c.music);
    EXPECT_EQ(Parts(rig.machine), c.parts);
  }
}

TEST(MusicStringTest, ErrorFiveAfterQueuingWhatCameBefore) {
  const char* const faulty[] = {
      "B#", "B+", "C-", "E#", "F-",            // notes that do not exist
      "A65", "L0", "L65", "O7", "T31", "T256", // numbers out of range
      "N85", "P65",
      "L", "O", "TA", "NB",                    // a command without its number
      "L00004 A", "A000004",                   // too many digits
      "X", "=", "&", "M", "MX", "Q",           // no command
  };
  for (const char* bad : faulty) {
    SCOPED_TRACE(bad);
    Rig rig;
    EXPECT_EQ(ErrorOf(rig.machine, std::string("MB T200 L4 O4 A ") + bad), kIllegalFunctionCall);
    // The note before the faulty command is queued, the tempo set.
    EXPECT_EQ(Parts(rig.machine), (std::vector<Part>{Tone(1760, 157), Gap(22)}));
    EXPECT_EQ(rig.machine.music().tempo, 200);
  }
}

TEST(MusicStringTest, MusicStateCarriesOverFromCallToCall) {
  Rig rig;
  Machine& m = rig.machine;
  EXPECT_FALSE(m.music().background);
  m.PlayMusic("Mb");  // as the intro writes it
  EXPECT_TRUE(m.music().background);
  m.PlayMusic("T255 L8 ms");
  m.PlayMusic("O2");
  m.PlayMusic("e");
  EXPECT_EQ(Parts(m), (std::vector<Part>{Tone(330, 52), Gap(16)}));
  m.PlayMusic("mf");
  EXPECT_FALSE(m.music().background);
}

TEST(SoundQueueTest, BackgroundReturnsOnceTheLastNoteIsQueued) {
  Rig rig;
  Machine& m = rig.machine;
  // 30 notes, 60 entries: more than the 38 the queue holds.
  m.PlayMusic("MB T255 L8 O3 " + std::string(30, 'C'));
  const std::vector<SoundEntry>& played = m.sound().History();
  ASSERT_EQ(played.size(), 60u);
  // The last entry went in as soon as the 22nd had finished.
  EXPECT_EQ(m.clock(), played[21].end);
  EXPECT_EQ(m.sound().Unfinished(m.clock()), 38);
  // Each entry starts where the one before it ends.
  EXPECT_EQ(played[0].start, 0);
  for (size_t i = 1; i < played.size(); ++i) EXPECT_EQ(played[i].start, played[i - 1].end);
  EXPECT_EQ(played[0].end, QueueTicksToNanos(61));
}

TEST(SoundQueueTest, ForegroundReturnsWhenTheLastToneHasAlmostSounded) {
  Rig rig;
  Machine& m = rig.machine;
  m.PlayMusic("T120 L4 O4 AA");
  const std::vector<SoundEntry>& played = m.sound().History();
  ASSERT_EQ(played.size(), 4u);
  // Fewer than 2 ticks of the last tone to run; its gap still sounds.
  EXPECT_EQ(m.clock(), played[2].end - QueueTicksToNanos(2));
  EXPECT_EQ(m.sound().Unfinished(m.clock()), 2);
  // The next string follows on without a break.
  m.PlayMusic("MB A");
  EXPECT_EQ(played[4].start, played[3].end);
}

TEST(SoundQueueTest, KeysPressedWhileTheMachineWaitsForSoundAreHandledAfterIt) {
  // Foreground music, a full queue and the bell: the waits happen inside
  // the operation, so a key's handler runs at the next step boundary.
  const std::function<void(Machine&)> waits[] = {
      [](Machine& m) { m.PlayMusic("T120 L4 O4 A"); },
      [](Machine& m) { m.PlayMusic("MB T120 L4 O4 " + std::string(20, 'C')); },
      [](Machine& m) { m.Beep(); },
  };
  for (const auto& wait : waits) {
    Rig rig;
    Machine& m = rig.machine;
    int runs = 0;
    m.SetKeyboardFlags(0);  // as at start-up: Num Lock off, so the flags are 0
    m.DefineKey(15, 0, keys::Space.scan);
    m.SetKeyHandler(15, [&] { ++runs; });
    m.EnableKey(15);
    rig.host.PressAt(100 * kMillisecond, keys::Space);
    wait(m);
    EXPECT_GT(m.clock(), 400 * kMillisecond);
    EXPECT_EQ(runs, 0);
    m.Random();
    EXPECT_EQ(runs, 1);
  }
}

TEST(PlayToneTest, QueuesClockTicksAsQueueTicks) {
  struct Case {
    double frequency;
    double ticks;
    std::vector<Part> parts;
  };
  const Case cases[] = {
      {440, 1, {Tone(440, 32)}},
      {100, 0.1f, {Tone(100, 3)}},  // 3.2 queue ticks
      {37, 0.01, {Tone(37, 1)}},    // never less than 1
      {32767, 2.5, {Tone(32767, 80)}},
      {440, 4096, {Tone(440, 65535), Tone(440, 65535), Tone(440, 2)}},  // too long for one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    Rig rig;
    rig.machine.PlayMusic("MB");
    rig.machine.PlayTone(c.frequency, c.ticks);
    EXPECT_EQ(Parts(rig.machine), c.parts);
  }
}

TEST(PlayToneTest, BadFrequencyOrDurationIsErrorFive) {
  const std::pair<double, double> bad[] = {{36, 1}, {32768, 1}, {0, 0}, {440, -1}, {440, 65536}};
  for (auto [f, d] : bad) {
    SCOPED_TRACE(f);
    Rig rig;
    try {
      rig.machine.PlayTone(f, d);
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), kIllegalFunctionCall);
    }
    EXPECT_TRUE(rig.machine.sound().History().empty());
  }
}

TEST(PlayToneTest, FollowsTheModeAndZeroStopsAllSound) {
  Rig rig;
  Machine& m = rig.machine;
  m.PlayTone(440, 2);  // foreground at the start: waits
  EXPECT_EQ(m.clock(), QueueTicksToNanos(64 - 2));

  m.PlayMusic("MB T120 L4 O4 AAA");
  Nanos stopped = m.clock();
  ASSERT_EQ(m.sound().Unfinished(stopped), 7);
  m.PlayTone(440, 0);
  EXPECT_EQ(m.sound().Unfinished(stopped), 0);
  // The sounding tone is cut short, the rest never played.
  const std::vector<SoundEntry>& played = m.sound().History();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played.back().end, stopped);
  // Sound starts afresh at once.
  m.PlayTone(440, 1);
  EXPECT_EQ(m.sound().History().back().start, stopped);
}

TEST(BeepTest, RingsTheBellOnceTheMusicHasEnded) {
  Rig rig;
  Machine& m = rig.machine;
  m.PlayMusic("MB T120 L4 O4 AA");
  m.Beep();
  const std::vector<SoundEntry>& played = m.sound().History();
  ASSERT_EQ(played.size(), 5u);
  const SoundEntry& bell = played.back();
  EXPECT_EQ(bell.kind, SoundKind::Bell);
  EXPECT_EQ(bell.frequency, 896);
  EXPECT_NEAR(static_cast<double>(bell.end - bell.start) / kSecond, 0.5, 0.01);
  EXPECT_EQ(bell.start, played[3].end);  // after the last gap
  EXPECT_EQ(m.clock(), bell.end);        // and returns when it has sounded
}

}  // namespace
}  // namespace orv
