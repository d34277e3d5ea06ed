// The recording format: what the recorder writes reads back the same, and
// anything broken or foreign is refused with the line and what is wrong.

#include "platform/journal/recording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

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

bool SameEvents(const std::vector<HostEvent>& a, const std::vector<HostEvent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].scan != b[i].scan || a[i].extended != b[i].extended ||
        a[i].has_character != b[i].has_character || a[i].character != b[i].character)
      return false;
  return true;
}

TEST(RecordingTest, WhatTheRecorderWritesReadsBackTheSame) {
  const std::string small = std::string("\x00 1024 \x1a\xff\r\n", 11);
  const std::string odd_name = "a b%/\xe9.dat";
  const std::vector<HostEvent> events = {
      Down(28, false, 13),      Of(HostEvent::Kind::KeyUp, 28),
      Down(72, true),           Of(HostEvent::Kind::KeyUp, 72, true),
      Down(0x56, false, 0x82),  Of(HostEvent::Kind::ReleaseAll),
      Of(HostEvent::Kind::Quit)};
  for (double time_of_day : {0.0, 0.1, 1e-7, 43200.123456789, 86399.99999999999}) {
    const std::string text =
        HeaderLine() + StartLine(time_of_day, 1234) +
        ReadLine("loading.ary", FileDigest{12439, 0x2da9e41c0f082a21}, nullptr) +
        ReadLine(odd_name, DigestOf(small), &small) + ReadLine("gone.dat", std::nullopt, nullptr) +
        LagLine(7, 5000) + IdleLine(3, 6000) + KeysLine(9, 6000, events) +
        WriteLine("gameback.gra", FileDigest{64007, 0xf249e701717330bd}) +
        WriteLine("highscre.dat", std::nullopt) + LagLine(12, 9000) + EndLine(JournalEnd::Quit, 40);
    const Recording r = ReadRecording(text);
    EXPECT_EQ(r.time_of_day, time_of_day);
    EXPECT_EQ(r.start_clock, 1234);
    ASSERT_EQ(r.reads.size(), 3u);
    EXPECT_EQ(r.reads[0].name, "loading.ary");
    EXPECT_EQ(r.reads[0].digest, (FileDigest{12439, 0x2da9e41c0f082a21}));
    EXPECT_FALSE(r.reads[0].bytes);
    EXPECT_EQ(r.reads[1].name, odd_name);
    EXPECT_EQ(r.reads[1].bytes, small);
    EXPECT_TRUE(r.reads[2].missing);
    ASSERT_EQ(r.lags.size(), 2u);
    EXPECT_EQ(r.lags[1].step, 12u);
    EXPECT_EQ(r.lags[1].clock, 9000);
    ASSERT_EQ(r.idles.size(), 1u);
    EXPECT_EQ(r.idles[0].idle, 3u);
    ASSERT_EQ(r.intakes.size(), 1u);
    EXPECT_EQ(r.intakes[0].intake, 9u);
    EXPECT_TRUE(SameEvents(r.intakes[0].events, events));
    ASSERT_EQ(r.writes.size(), 2u);
    EXPECT_EQ(r.writes[0].digest.size, 64007u);
    EXPECT_TRUE(r.writes[1].failed);
    ASSERT_TRUE(r.end);
    EXPECT_EQ(r.end->end, JournalEnd::Quit);
    EXPECT_EQ(r.end->step, 40u);
  }
}

TEST(RecordingTest, ARecordingWithoutItsEndAndOneWithCrLfLinesRead) {
  EXPECT_FALSE(ReadRecording("orvantis-recording 2\nstart 100.5 0\nidle 1 5\n").end);
  const Recording r = ReadRecording("orvantis-recording 2\r\nstart 100.5 0\r\nend program 9\r\n");
  EXPECT_EQ(r.time_of_day, 100.5);
  EXPECT_EQ(r.end->step, 9u);
}

struct Broken {
  const char* what;
  std::string text;
  std::string error;
};

TEST(RecordingTest, BrokenAndForeignRecordingsAreRefusedClearly) {
  const std::string head = "orvantis-recording 2\nstart 43200 0\n";
  const std::vector<Broken> cases = {
      {"empty file", "", "the file is empty: no recording"},
      {"foreign file", std::string("GIF89a\x01\x00\x00\x00", 10),
       "this is not an Orvantis recording"},
      {"foreign text", "hello world\n", "this is not an Orvantis recording"},
      {"newer version", "orvantis-recording 3\nstart 0 0\n",
       "line 1: version 3 of the format is not known (this build reads version 2)"},
      {"older version", "orvantis-recording 1\nstart 43200 0\nend program 3\n",
       "line 1: the recording was made by an older build of the game (version 1 of the format); "
       "the game's clock has changed since, so its run would not go as recorded and cannot be "
       "replayed (this build reads version 2)"},
      {"header only", "orvantis-recording 2\n", "line 1: the recording ends after its first line"},
      {"no start", "orvantis-recording 2\nidle 1 5\n", "line 2: the second line must be \"start\""},
      {"truncated line", head + "keys 4 700 d57c3",
       "line 3: the line is cut short (it has no line end): the recording is truncated"},
      {"truncated header", "orvantis-recording",
       "line 1: the line is cut short (it has no line end): the recording is truncated"},
      {"word for a number", head + "idle one 5\n", "line 3: bad number \"one\" for wait"},
      {"negative clock", head + "idle 1 -5\n", "line 3: bad number \"-5\" for a clock"},
      {"clock too large", head + "idle 1 99999999999999999999\n",
       "line 3: bad number \"99999999999999999999\" for a clock"},
      {"clock past 14 days", head + "lag 3 1209600000000001\n",
       "line 3: bad number \"1209600000000001\" for a clock"},
      {"sign", head + "lag +3 5\n", "line 3: bad number \"+3\" for step"},
      {"trailing garbage", head + "lag 3 5x\n", "line 3: bad number \"5x\" for a clock"},
      {"count zero", head + "lag 0 5\n", "line 3: step 0 does not come after 0"},
      {"count repeated", head + "idle 2 5\nidle 2 6\n", "line 4: wait 2 does not come after 2"},
      {"clock goes back", head + "idle 1 100\nkeys 1 50 r\n",
       "line 4: the clock 50 goes back (it was 100)"},
      {"bad time of day", "orvantis-recording 2\nstart nan 0\n", "line 2: bad time of day \"nan\""},
      {"time of day past midnight", "orvantis-recording 2\nstart 90000 0\n",
       "line 2: bad time of day \"90000\""},
      {"no events", head + "keys 1 5\n", "line 3: the line ends before an event"},
      {"bad event", head + "keys 1 5 z9\n", "line 3: bad event \"z9\""},
      {"scan code too large", head + "keys 1 5 d300\n", "line 3: bad number \"300\" for a key"},
      {"character on a key up", head + "keys 1 5 u28c13\n", "line 3: bad event \"u28c13\""},
      {"two blanks", head + "idle  1 5\n",
       "line 3: an empty field (two blanks, or a blank at an end)"},
      {"empty line", head + "\n", "line 3: an empty line"},
      {"unknown line", head + "jump 1 5\n", "line 3: unknown line \"jump\""},
      {"extra field", head + "idle 1 5 6\n", "line 3: unexpected \"6\" at the end of the line"},
      {"bad hash", head + "read a.dat 5 12345 2031323820\n",
       "line 3: bad hash \"12345\" (16 hex digits)"},
      {"stored file not matching", head + "read setup.dat 5 0000000000000000 2031323820\n",
       "line 3: the stored bytes of setup.dat do not match their hash"},
      {"stored bytes of another size", head + "read setup.dat 5 3e0766f1dc5fc5b0 20313238\n",
       "line 3: the stored bytes do not have the file's size"},
      {"stored bytes not hex", head + "read setup.dat 1 3e0766f1dc5fc5b0 2g\n",
       "line 3: the stored bytes are not hex digits"},
      {"large file stored", head + "read a.dat 9000 3e0766f1dc5fc5b0 20\n",
       "line 3: a file of more than 8192 bytes is stored"},
      {"bad name", head + "read a%zz missing\n", "line 3: bad file name \"a%zz\""},
      {"name with a NUL", head + "read a%00 missing\n", "line 3: bad file name \"a%00\""},
      {"unknown end", head + "end crash 5\n", "line 3: the run cannot end by \"crash\""},
      {"lines after the end", head + "end program 5\nidle 1 6\n",
       "line 4: nothing may follow the end line"},
  };
  for (const Broken& c : cases) {
    try {
      ReadRecording(c.text);
      ADD_FAILURE() << c.what << ": read";
    } catch (const BrokenRecording& e) {
      EXPECT_EQ(std::string(e.what()), c.error) << c.what;
    }
  }
}

}  // namespace
}  // namespace orv
