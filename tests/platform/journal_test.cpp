// The journal on the machine: a recorded run's files, failures and end come
// out the same in its replay, a replay changes no file on disk, and the
// replay host keeps the recorded pace with the keyboard cut off.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/errors.h"
#include "platform/files/screen_file.h"
#include "platform/headless/headless_host.h"
#include "platform/journal/recorder.h"
#include "platform/machine/replay.h"
#include "platform/sound/sound.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// What a little program saw of its files.
struct Seen {
  std::string text;
  int missing = 0, unwritable = 0;
  std::vector<uint8_t> pixels;
  bool operator==(const Seen&) const = default;
};

// Reads a small text and a large screen, saves the screen and loads it
// back, meets a missing file and a failed write, then ends.
void UseFiles(Machine& m, Seen& seen) {
  m.SetScreenMode(13);
  m.OpenFile("small.txt", FileMode::Read, 1);
  m.ReadItem(1, seen.text);
  m.CloseFile(1);
  m.LoadScreen("large.gra");
  m.FillBox(0, 0, 99, 99, 4);
  m.SaveScreen("saved.gra");
  m.ClearScreen();
  m.LoadScreen("saved.gra");
  seen.missing = ErrorOf([&] { m.OpenFile("missing.txt", FileMode::Read, 1); });
  seen.unwritable = ErrorOf([&] { m.SaveScreen("no/such/dir.gra"); });
  seen.pixels.assign(m.display().pixels().begin(), m.display().pixels().end());
  m.EndProgram();
}

std::string ScreenFile(char value) {
  return screen_file::Header(0, screen_file::kWholeScreen) +
         std::string(screen_file::kWholeScreen, value);
}

TEST(JournalTest, AReplayReadsTheRecordedFilesFailsTheSameAndWritesNothingToDisk) {
  TempDir dir;
  dir.Write("small.txt", "\"recorded\"\r\n");
  dir.Write("large.gra", ScreenFile(9));
  Seen recorded;
  {
    HeadlessHost host;
    Recorder recorder("run.rec");
    Machine m(host, &recorder);
    EXPECT_THROW(UseFiles(m, recorded), ProgramEnd);
  }
  EXPECT_EQ(recorded.text, "recorded");
  EXPECT_EQ(recorded.missing, kFileNotFound);
  EXPECT_EQ(recorded.unwritable, kDiskFull);
  const std::string lines = dir.Read("run.rec");
  EXPECT_NE(lines.find("\nread small.txt 12 "), std::string::npos);
  EXPECT_NE(lines.find("\nread large.gra 64007 "), std::string::npos);
  EXPECT_NE(lines.find("\nread missing.txt missing\n"), std::string::npos);
  EXPECT_NE(lines.find("\nwrite no%2fsuch%2fdir.gra failed\n"), std::string::npos);

  // The small file changes on disk; the replay reads it from the recording.
  dir.Remove("saved.gra");
  dir.Write("small.txt", "\"changed\"\r\n");
  HeadlessHost host;
  Replay replay(LoadRecording("run.rec"), host);
  Seen replayed;
  EXPECT_EQ(replay.Run([&](Machine& m) { UseFiles(m, replayed); }), JournalEnd::Program);
  EXPECT_EQ(replayed, recorded);
  EXPECT_FALSE(dir.Exists("saved.gra"));
  EXPECT_EQ(replay.replayer().written().count("saved.gra"), 1u);
  EXPECT_EQ(dir.Read("small.txt"), "\"changed\"\r\n");
}

// Waits for keys until the window is closed.
void WaitForKeys(Machine& m, std::string& typed) {
  for (;;) typed += m.WaitKey();
}

TEST(JournalTest, AClosedWindowEndsTheReplayWhereItEndedTheRecordedRun) {
  TempDir dir;
  std::string recorded;
  {
    HeadlessHost host;
    host.Type("ab");
    host.EventAfter(kSecond, HostEvent{HostEvent::Kind::Quit});
    Recorder recorder("run.rec");
    Machine m(host, &recorder);
    EXPECT_EQ(RunEndName(host.Run(m, [&] { WaitForKeys(m, recorded); })), std::string("Quit"));
  }
  EXPECT_EQ(recorded, "ab");
  const std::string lines = dir.Read("run.rec");
  // Each WaitKey is one step: the window closed in the third.
  EXPECT_EQ(lines.substr(lines.rfind("end ")), "end quit 3\n") << lines;

  HeadlessHost host;
  host.Type("xyz");  // the host's keys do not steer a replay
  Replay replay(LoadRecording("run.rec"), host);
  std::string replayed;
  EXPECT_EQ(replay.Run([&](Machine& m) { WaitForKeys(m, replayed); }), JournalEnd::Quit);
  EXPECT_EQ(replayed, "ab");
}

// Polls the keyboard and the clock in turn until three keys have come,
// noting each with the clock's reading, then ends.
void PollKeysAndClock(Machine& m, std::string& seen) {
  for (int keys = 0; keys < 3;) {
    const std::string key = m.ReadKey();
    const float reading = m.Timer();
    if (key.empty()) continue;
    seen += key + "@" + std::to_string(reading) + " ";
    ++keys;
  }
  m.EndProgram();
}

TEST(JournalTest, ALoopThatPollsKeysAndClockSleepsAndReplaysTheSame) {
  TempDir dir;
  std::string recorded;
  Nanos clock = 0;
  uint64_t steps = 0;
  {
    HeadlessHost host;
    host.PressAt(kSecond, ScriptKey{30, false, 'a'}, 550 * kMillisecond);  // it repeats once
    host.PressAfter(2 * kSecond, ScriptKey{48, false, 'b'});
    Recorder recorder("run.rec");
    Machine m(host, &recorder);
    EXPECT_EQ(RunEndName(host.Run(m, [&] { PollKeysAndClock(m, recorded); })),
              std::string("ProgramEnd"));
    clock = m.clock();
    steps = m.boundaries();
  }
  // The press, its one repeat, and the other key two seconds after; the
  // loop slept tick by tick in between (about 65 ticks, each a few dozen
  // polls), where it used to poll without end.
  EXPECT_EQ(recorded.substr(0, 2), "a@");
  EXPECT_EQ(recorded.find("a@", 2), recorded.find(' ') + 1);
  EXPECT_NE(recorded.find("b@"), std::string::npos);
  EXPECT_LT(steps, 100u * 65);

  HeadlessHost host;
  Replay replay(LoadRecording("run.rec"), host);
  std::string replayed;
  EXPECT_EQ(replay.Run([&](Machine& m) { PollKeysAndClock(m, replayed); }), JournalEnd::Program);
  EXPECT_EQ(replayed, recorded);
  EXPECT_EQ(replay.machine().clock(), clock);
  EXPECT_EQ(replay.machine().boundaries(), steps);
}

TEST(JournalTest, TheReplayHostKeepsTheRecordedTimeAndDropsTheKeys) {
  HeadlessHost inner;
  inner.PressAt(2 * kSecond, ScriptKey{30, false, 'a'});
  ReplayHost host(inner, 5 * kSecond);
  EXPECT_EQ(host.Now(), 5 * kSecond);
  // A key arrives during the wait: it is dropped and the wait goes on.
  EXPECT_FALSE(host.Wait(9 * kSecond, WaitReason::Key));
  EXPECT_EQ(host.Now(), 9 * kSecond);
  EXPECT_EQ(inner.Now(), 4 * kSecond);
  std::vector<HostEvent> events;
  host.Poll(events);
  EXPECT_TRUE(events.empty());
  inner.EventAt(5 * kSecond, HostEvent{HostEvent::Kind::Quit});
  EXPECT_THROW(host.Wait(20 * kSecond, WaitReason::Tick), HostQuit);
}

TEST(JournalTest, TheWatchingKeysSetTheReplaysPace) {
  HeadlessHost inner;
  inner.PressAt(kSecond, keys::Char('4'));
  inner.PressAt(2 * kSecond, keys::Space);    // pauses
  inner.PressAt(4 * kSecond, keys::Char('p'));  // goes on at 4x
  inner.PressAt(5 * kSecond, keys::Char('1'));
  ReplayHost host(inner, 10 * kSecond);
  // 1x for 1 s of the window's clock, 4x for 1 s, paused for 2 s, 4x for
  // 1 s and 1x for the last second: 20 s of the replay's clock in 6 s.
  EXPECT_FALSE(host.Wait(20 * kSecond, WaitReason::Tick));
  EXPECT_EQ(host.Now(), 20 * kSecond);
  EXPECT_EQ(inner.Now(), 6 * kSecond);
  EXPECT_EQ(host.speed(), 1);
  EXPECT_TRUE(inner.ScriptDone());
  // Other keys do nothing, and the pace keys never reach the machine.
  inner.PressAt(7 * kSecond, keys::Char('3'));
  inner.PressAt(8 * kSecond, keys::Char('2'));
  EXPECT_FALSE(host.Wait(23 * kSecond, WaitReason::Key));
  EXPECT_EQ(inner.Now(), 8 * kSecond + kSecond / 2);
  std::vector<HostEvent> events;
  host.Poll(events);
  EXPECT_TRUE(events.empty());
}

TEST(JournalTest, AboveOneTimesAndPausedTheSpeakerIsQuietAndFramesComeAtMostOnceAFrame) {
  HeadlessHost inner;
  ReplayHost host(inner, 0);
  SoundQueue queue;
  host.AttachSound(queue);
  const std::shared_ptr<SpeakerFeed> feed = queue.ConnectSpeaker();
  queue.Add(SoundKind::Tone, 440, 100, host.Now());
  EXPECT_EQ(feed->size(), 1u);
  host.SetSpeed(2);
  EXPECT_EQ(feed->size(), 0u);  // what was playing stops at once
  queue.Add(SoundKind::Tone, 440, 100, host.Now());
  EXPECT_EQ(feed->size(), 0u);
  host.SetSpeed(1);
  queue.Add(SoundKind::Tone, 440, 100, host.Now());
  EXPECT_EQ(feed->size(), 1u);
  host.SetPaused(true);
  EXPECT_EQ(feed->size(), 0u);
  host.SetPaused(false);
  queue.Add(SoundKind::Tone, 440, 100, host.Now());
  EXPECT_EQ(feed->size(), 1u);

  // At 4x the machine shows up to four frames in one of the window's; the
  // window gets the first, and the last once its frame has passed.
  Display display;
  host.Present(display);
  EXPECT_EQ(inner.presents(), 1);
  host.SetSpeed(4);
  host.Present(display);
  host.Present(display);
  EXPECT_EQ(inner.presents(), 1);
  EXPECT_FALSE(host.Wait(host.Now() + 4 * kFrame, WaitReason::Pace));
  EXPECT_EQ(inner.presents(), 2);
  EXPECT_EQ(inner.Now(), kFrame);
  // At 1x every frame is shown as it comes.
  host.SetSpeed(1);
  host.Present(display);
  host.Present(display);
  EXPECT_EQ(inner.presents(), 4);
}

}  // namespace
}  // namespace orv
