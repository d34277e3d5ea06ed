// The recording format: what the recorder writes reads back the same, and
// anything broken or foreign is refused with the line and what is wrong.

#include "platform/journal/recording.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/journal/recorder.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

// The kind stays at HostEvent's own default, unlike in Of, which sets it. An absent character
// becomes has_character false with character 0.
HostEvent Down(uint8_t scan, bool extended = false, std::optional<uint8_t> character = {}) {
  HostEvent e;
  e.scan = scan;
  e.extended = extended;
  e.has_character = character.has_value();
  e.character = character.value_or(0);
  return e;
}

HostEvent Of(HostEvent::Kind kind, uint8_t scan = 0, bool extended = false) {
  HostEvent e;
  e.kind = kind;
  e.scan = scan;
  e.extended = extended;
  return e;
}

// The sizes are compared first, which keeps b[i] in range. has_character counts as well as
// character, so an event without a character differs from one whose character is 0.
bool SameEvents(const std::vector<HostEvent>& a, const std::vector<HostEvent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].scan != b[i].scan || a[i].extended != b[i].extended ||
        a[i].has_character != b[i].has_character || a[i].character != b[i].character)
      return false;
  return true;
}

// Joins the output of the line writers and checks what ReadRecording makes of it. The clocks run
// 1234, 5000, 6000, 6000, 9000, so equal ones are allowed. Steps, waits and intakes are counted
// apart, which is why wait 3 may follow step 7.
TEST(RecordingTest, WhatTheRecorderWritesReadsBackTheSame) {
  // The length is given because the text starts with a NUL; without it the string would be empty.
  // The blanks, control bytes and CR LF must survive being stored as hex digits.
  const std::string small = std::string("\x00 1024 \x1a\xff\r\n", 11);
  // A blank separates fields and % starts an escape in a recorded name, so both must be escaped on
  // writing, or the name would be split or misread.
  const std::string odd_name = "a b%/\xe9.dat";
  const std::vector<HostEvent> events = {
      Down(28, false, 13),      Of(HostEvent::Kind::KeyUp, 28),
      Down(72, true),           Of(HostEvent::Kind::KeyUp, 72, true),
      Down(0x56, false, 0x82),  Of(HostEvent::Kind::ReleaseAll),
      Of(HostEvent::Kind::Quit)};
  // EXPECT_EQ below wants the identical double, so the start line must carry enough digits:
  // 86399.99999999999 written with six decimals would round up to 86400, a whole day.
  for (double time_of_day : {0.0, 0.1, 1e-7, 43200.123456789, 86399.99999999999}) {
    const std::string text =
        HeaderLine() + GameLine("1.2.3-rc1+b~2") + StartLine(time_of_day, 1234) +
        ReadLine("loading.ary", FileDigest{12439, 0x2da9e41c0f082a21}, nullptr) +
        ReadLine(odd_name, DigestOf(small), &small) + ReadLine("gone.dat", std::nullopt, nullptr) +
        LagLine(7, 5000) + IdleLine(3, 6000) + KeysLine(9, 6000, events) +
        WriteLine("gameback.gra", FileDigest{64007, 0xf249e701717330bd}) +
        WriteLine("highscre.dat", std::nullopt) + LagLine(12, 9000) + EndLine(JournalEnd::Quit, 40);
    const Recording r = ReadRecording(text);
    EXPECT_EQ(r.game, "1.2.3-rc1+b~2");
    EXPECT_EQ(r.time_of_day, time_of_day);
    EXPECT_EQ(r.start_clock, 1234);
    ASSERT_EQ(r.reads.size(), 3u);
    EXPECT_EQ(r.reads[0].name, "loading.ary");
    EXPECT_EQ(r.reads[0].digest, (FileDigest{12439, 0x2da9e41c0f082a21}));
    EXPECT_FALSE(r.reads[0].bytes);
    EXPECT_EQ(r.reads[1].name, odd_name);
    EXPECT_EQ(r.reads[1].bytes, small);
    // A digest of nullopt is read back as a missing file; from WriteLine it comes back as a failed
    // write.
    EXPECT_TRUE(r.reads[2].missing);
    ASSERT_EQ(r.lags.size(), 2u);
    EXPECT_EQ(r.lags[1].step, 12u);
    EXPECT_EQ(r.lags[1].clock, 9000);
    ASSERT_EQ(r.idles.size(), 1u);
    EXPECT_EQ(r.idles[0].idle, 3u);
    ASSERT_EQ(r.intakes.size(), 1u);
    EXPECT_EQ(r.intakes[0].intake, 9u);
    EXPECT_TRUE(SameEvents(r.EventsOf(r.intakes[0]), events));
    ASSERT_EQ(r.writes.size(), 2u);
    EXPECT_EQ(r.writes[0].digest.size, 64007u);
    EXPECT_TRUE(r.writes[1].failed);
    ASSERT_TRUE(r.end);
    EXPECT_EQ(r.end->end, JournalEnd::Quit);
    EXPECT_EQ(r.end->step, 40u);
  }
}

TEST(RecordingTest, ARecordingWithoutItsEndAndOneWithCrLfLinesRead) {
  EXPECT_FALSE(ReadRecording("orvantis-recording 3\ngame 1.0.0\nstart 100.5 0\nidle 1 5\n").end);
  // Cut short in the middle of a line (a full disk while recording): the
  // complete lines read, the last is left out.
  for (const char* last : {"keys 4 700 d57c3", "end progr", "k"}) {
    SCOPED_TRACE(last);
    // The missing line end alone marks the last line as incomplete. The first sample looks like a
    // whole keys line, yet its character 3 could be the start of 32. Four full lines come before,
    // so cut_line is 5.
    const Recording cut =
        ReadRecording(std::string("orvantis-recording 3\ngame 1.0.0\nstart 100.5 0\nidle 1 5\n") + last);
    EXPECT_FALSE(cut.end);
    EXPECT_EQ(cut.cut_line, 5u);
    EXPECT_EQ(cut.idles.size(), 1u);
    EXPECT_TRUE(cut.intakes.empty());
  }
  // The CR must be dropped before the fields are read, or the 0 and 9 at the line ends would be
  // bad numbers, like 5x in the next test.
  const Recording r = ReadRecording("orvantis-recording 3\r\ngame 1.0.0\r\nstart 100.5 0\r\nend program 9\r\n");
  EXPECT_EQ(r.time_of_day, 100.5);
  EXPECT_EQ(r.end->step, 9u);
}

// One text that must be refused. what names the case in a failure message; error is the entire
// text of the exception, with its line number where it has one.
struct Broken {
  const char* what;
  std::string text;
  std::string error;
};

std::string Repeated(const std::string& text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// `lines` keys lines of `events` events each, at intakes 1, 2, ...
std::string KeysLines(size_t lines, size_t events) {
  // KeysLines(2, 3) gives "keys 1 5 r r r" and "keys 2 5 r r r". The intake rises because a
  // repeated count is refused, while the clock may stay at 5.
  std::string out;
  for (size_t n = 1; n <= lines; ++n) out += "keys " + std::to_string(n) + " 5" + Repeated(" r", events) + "\n";
  return out;
}

// The version is judged before the other lines: the samples of formats 1 and 2 have no game line,
// yet are refused for their version and not for the missing line.
TEST(RecordingTest, BrokenAndForeignRecordingsAreRefusedClearly) {
  const std::string head = "orvantis-recording 3\ngame 1.0.0\nstart 43200 0\n";
  const std::vector<Broken> cases = {
      {"empty file", "", "the file is empty: no recording"},
      {"foreign file", std::string("GIF89a\x01\x00\x00\x00", 10),
       "this is not an Orvantis recording"},
      {"foreign text", "hello world\n", "this is not an Orvantis recording"},
      {"newer version", "orvantis-recording 4\ngame 2.0.0\nstart 0 0\n",
       "line 1: version 4 of the format is not known (this build reads version 3)"},
      {"older version", "orvantis-recording 1\nstart 43200 0\nend program 3\n",
       "line 1: the recording was made by an older build of the game (version 1 of the format); "
       "the game's clock has changed since, so its run would not go as recorded and cannot be "
       "replayed (this build reads version 3)"},
      {"version before the game's", "orvantis-recording 2\nstart 43200 0\nend program 3\n",
       "line 1: the recording was made by an older build of the game (version 2 of the format); "
       "it does not say which version of the game made its run, which a replay must know (this "
       "build reads version 3)"},
      {"header only", "orvantis-recording 3\n", "line 1: the recording ends after its first line"},
      {"no game", "orvantis-recording 3\nstart 43200 0\n",
       "line 2: the second line must be \"game\""},
      {"game only", "orvantis-recording 3\ngame 1.0.0\n",
       "line 2: the recording ends after its second line"},
      {"no version of the game", "orvantis-recording 3\ngame\nstart 43200 0\n",
       "line 2: the line ends before the game's version"},
      {"odd version of the game", "orvantis-recording 3\ngame 1.0\x1b[0m\nstart 43200 0\n",
       "line 2: bad version of the game \"1.0\\x1b[0m\""},
      {"long version of the game",
       "orvantis-recording 3\ngame " + std::string(41, '1') + "\nstart 43200 0\n",
       "line 2: bad version of the game \"" + std::string(40, '1') + "...\""},
      {"two versions of the game", "orvantis-recording 3\ngame 1.0.0 1.0.1\nstart 43200 0\n",
       "line 2: unexpected \"1.0.1\" at the end of the line"},
      {"no start", "orvantis-recording 3\ngame 1.0.0\nidle 1 5\n",
       "line 3: the third line must be \"start\""},
      {"truncated header", "orvantis-recording",
       "line 1: the line is cut short (it has no line end): the recording is truncated"},
      {"truncated start", "orvantis-recording 3\ngame 1.0.0\nstart 4320",
       "line 3: the line is cut short (it has no line end): the recording is truncated"},
      {"word for a number", head + "idle one 5\n", "line 4: bad number \"one\" for wait"},
      {"negative clock", head + "idle 1 -5\n", "line 4: bad number \"-5\" for a clock"},
      {"clock too large", head + "idle 1 99999999999999999999\n",
       "line 4: bad number \"99999999999999999999\" for a clock"},
      {"clock past 14 days", head + "lag 3 1209600000000001\n",
       "line 4: bad number \"1209600000000001\" for a clock"},
      {"sign", head + "lag +3 5\n", "line 4: bad number \"+3\" for step"},
      {"trailing garbage", head + "lag 3 5x\n", "line 4: bad number \"5x\" for a clock"},
      {"count zero", head + "lag 0 5\n", "line 4: step 0 does not come after 0"},
      {"count repeated", head + "idle 2 5\nidle 2 6\n", "line 5: wait 2 does not come after 2"},
      {"clock goes back", head + "idle 1 100\nkeys 1 50 r\n",
       "line 5: the clock 50 goes back (it was 100)"},
      {"bad time of day", "orvantis-recording 3\ngame 1.0.0\nstart nan 0\n", "line 3: bad time of day \"nan\""},
      {"time of day past midnight", "orvantis-recording 3\ngame 1.0.0\nstart 90000 0\n",
       "line 3: bad time of day \"90000\""},
      {"no events", head + "keys 1 5\n", "line 4: the line ends before an event"},
      {"bad event", head + "keys 1 5 z9\n", "line 4: bad event \"z9\""},
      {"scan code too large", head + "keys 1 5 d300\n", "line 4: bad number \"300\" for a key"},
      {"character on a key up", head + "keys 1 5 u28c13\n", "line 4: bad event \"u28c13\""},
      {"two blanks", head + "idle  1 5\n",
       "line 4: an empty field (two blanks, or a blank at an end)"},
      {"empty line", head + "\n", "line 4: an empty line"},
      {"unknown line", head + "jump 1 5\n", "line 4: unknown line \"jump\""},
      {"extra field", head + "idle 1 5 6\n", "line 4: unexpected \"6\" at the end of the line"},
      {"bad hash", head + "read a.dat 5 12345 2031323820\n",
       "line 4: bad hash \"12345\" (16 hex digits)"},
      {"stored file not matching", head + "read setup.dat 5 0000000000000000 2031323820\n",
       "line 4: the stored bytes of setup.dat do not match their hash"},
      {"stored bytes of another size", head + "read setup.dat 5 3e0766f1dc5fc5b0 20313238\n",
       "line 4: the stored bytes do not have the file's size"},
      {"stored bytes not hex", head + "read setup.dat 1 3e0766f1dc5fc5b0 2g\n",
       "line 4: the stored bytes are not hex digits"},
      {"large file stored", head + "read a.dat 9000 3e0766f1dc5fc5b0 20\n",
       "line 4: a file of more than 8192 bytes is stored"},
      {"bad name", head + "read a%zz missing\n", "line 4: bad file name \"a%zz\""},
      {"name with a NUL", head + "read a%00 missing\n", "line 4: bad file name \"a%00\""},
      {"unknown end", head + "end crash 5\n", "line 4: the run cannot end by \"crash\""},
      {"lines after the end", head + "end program 5\nidle 1 6\n",
       "line 5: nothing may follow the end line"},
      // Input is quoted in short and with its control characters shown.
      {"escape sequence", head + "keys 1 5 \x1b[2J\x07\n", "line 4: bad event \"\\x1b[2J\\x07\""},
      {"quote, backslash and high bytes", head + "jump\"\\\xe9 1\n",
       "line 4: unknown line \"jump\\x22\\x5c\\xe9\""},
      {"long field", head + "idle " + std::string(20000, '9') + " 5\n",
       "line 4: bad number \"" + std::string(40, '9') + "...\" for wait"},
      {"name with escapes", head + "read %1b%5b2J 1 0000000000000000 20\n",
       "line 4: the stored bytes of \\x1b[2J do not match their hash"},
      // What no run's recording holds.
      {"too many events at once", head + "keys 1 5" + Repeated(" r", 257) + "\n",
       "line 4: more than 256 events at one intake"},
      {"too many fields", head + "idle 1 5" + Repeated(" 6", 300) + "\n",
       "line 4: more than 259 fields in one line"},
      {"a line too long", head + "keys 1 5 d" + std::string(40000, '1') + "\n",
       "line 4: the line is longer than 32768 bytes"},
      {"too many files", head + Repeated("read a missing\n", 65537),
       "line 65540: the recording has more than 65536 files read and written"},
      {"too many events", head + KeysLines(16385, 256),
       "line 16388: the recording has more than 4194304 key events"},
  };
  for (const Broken& c : cases) {
    try {
      ReadRecording(c.text);
      ADD_FAILURE() << c.what << ": read";
    } catch (const BrokenRecording& e) {
      // The whole message is compared, including how input is quoted: control characters, quotes,
      // backslashes and high bytes appear as two hex digits after \x, and long input stops after
      // 40 characters with three dots.
      EXPECT_EQ(std::string(e.what()), c.error) << c.what;
    }
  }
}

// The most memory the process has held so far.
size_t PeakMemory() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in kilobytes, hence the factor. The value does not fall when memory is
  // freed.
  return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

// A recording as large as may be, of one line of 33 million events, is
// refused in little memory beside its bytes; one of more lines than a
// recording may hold takes no more than the bound for its size. Each
// recording is made at its size at once, so that making it does not raise
// the peak beyond its bytes.
TEST(RecordingTest, RecordingsBeyondTheLimitsAreRefusedInBoundedMemory) {
  const std::string head = "orvantis-recording 3\ngame 1.0.0\nstart 43200 0\n";
  struct Case {
    std::string text;
    std::string error;
    size_t memory;  // the most that reading it may add to the peak
  };
  const auto one_line = [&] {
    // Reading may add 16 MiB, far less than these events would take if they were all kept, so the
    // line has to be refused before that.
    Case c{head, "line 4: the line is longer than 32768 bytes", 16u << 20};
    c.text.reserve(kRecordingLimit);
    // The 3 in the loop below counts the two bytes of " r" and the line end added afterwards, so
    // the finished text does not pass kRecordingLimit.
    c.text += "keys 1 5";
    while (c.text.size() + 3 <= kRecordingLimit) c.text += " r";
    c.text += "\n";
    return c;
  };
  const auto many_lines = [&] {
    Case c{head, "line 2097153: the recording has more than 2097152 lines", 0};
    // 16 bytes a line are enough: the longest, "lag 2097151 5" with its line end, takes 14.
    c.text.reserve(kMaxRecordingLines * 16);
    // With the three lines of head this makes kMaxRecordingLines + 2 lines, so the first one too
    // many is 2097153. Steps must rise, hence n.
    for (size_t n = 1; n <= kMaxRecordingLines - 1; ++n) c.text += "lag " + std::to_string(n) + " 5\n";
    // The bound depends on the size of the text, so it can replace the 0 only now that the text is
    // complete.
    c.memory = RecordingMemoryBound(c.text.size());
    return c;
  };
  // The list holds makers and not finished cases, so that only one of the large texts is in memory
  // at a time.
  for (const auto& make : {std::function<Case()>(one_line), std::function<Case()>(many_lines)}) {
    const Case c = make();
    // Taken after the text is made, so that its bytes are already in the peak and the difference
    // shows what ReadRecording adds.
    const size_t before = PeakMemory();
    try {
      ReadRecording(c.text);
      ADD_FAILURE() << "read";
    } catch (const BrokenRecording& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    EXPECT_LT(PeakMemory() - before, c.memory);
  }
}

// A run beyond what a recording holds is recorded up to there: the
// recording ends as one cut short, and the recorder says why.
TEST(RecordingTest, ARunBeyondTheLimitsIsRecordedUpToThere) {
  // The recorder gets a bare file name that dir.Read finds again below, so dir must be made first.
  TempDir dir;
  {
    // The inner block ends the recorder's life before the file is read back.
    Recorder recorder("run.rec");
    double time_of_day = 100;
    Nanos clock = 0;
    recorder.Start(time_of_day, clock);
    std::vector<HostEvent> few = {Down(57), Of(HostEvent::Kind::KeyUp, 57)};
    std::vector<HostEvent> many(kMaxEventsPerIntake + 1, Down(30));
    recorder.Intake(1, 5, few);
    recorder.Intake(2, 6, many);
    // This intake is within the limits but follows the refused one. Writing it would leave a gap
    // at intake 2, so neither it nor the end line may reach the file; error() still gives the
    // reason after both calls.
    recorder.Intake(3, 7, few);
    recorder.End(JournalEnd::Program, 9);
    EXPECT_EQ(recorder.error(), "more keys came at once than a recording holds (256)");
  }
  const Recording r = ReadRecording(dir.Read("run.rec"));
  // No version is passed to the recorder here; the game line has to carry the running game's own.
  EXPECT_EQ(r.game, GameVersion());
  ASSERT_EQ(r.intakes.size(), 1u);
  EXPECT_EQ(r.intakes[0].intake, 1u);
  EXPECT_FALSE(r.end);
}

}  // namespace
}  // namespace orv
