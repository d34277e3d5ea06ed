// The speaker's sound: pitch, band limit, fades and level, coming to rest
// and going on from there, the feed that the audio thread plays from, and
// WAV files of what was played.

#include <gtest/gtest.h>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/sound/sound.h"
#include "platform/sound/speaker.h"
#include "tests/support/rig.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav.h"

namespace orv {
namespace {

struct Wav {
  int sample_rate = 0;
  std::vector<double> samples;
};

// Reads the mono 16-bit files that WriteWav makes.
Wav ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  auto word = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | bytes.at(at + i);
    return v;
  };
  Wav wav;
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(word(22, 2), 1u);   // mono
  EXPECT_EQ(word(34, 2), 16u);  // bits
  wav.sample_rate = static_cast<int>(word(24, 4));
  uint32_t data = word(40, 4);
  for (size_t at = 44; at + 1 < 44 + data; at += 2)
    wav.samples.push_back(static_cast<int16_t>(word(at, 2)) / 32768.0);
  return wav;
}

// Cycles a second between two sample positions, counted as rises through
// a threshold after a fall below its negative (robust to small ripples).
double Fundamental(const std::vector<double>& s, size_t from, size_t to, int sample_rate) {
  double peak = 0;
  for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(s[i]));
  const double threshold = peak / 4;
  int rises = 0;
  bool low = false;
  size_t first = 0, last = 0;
  for (size_t i = from; i < to; ++i) {
    if (s[i] < -threshold) low = true;
    if (low && s[i] > threshold) {
      low = false;
      if (rises++ == 0) first = i;
      last = i;
    }
  }
  return rises < 2 ? 0 : (rises - 1) * static_cast<double>(sample_rate) / (last - first);
}

// The amplitude of one frequency in the samples (Goertzel).
double Amplitude(const std::vector<float>& s, double frequency, int sample_rate) {
  const double w = 2 * std::numbers::pi * frequency / sample_rate;
  double s1 = 0, s2 = 0;
  for (float x : s) {
    double s0 = x + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) * 2 / s.size();
}

TEST(SpeakerTest, RenderedWavSoundsAtTheNotesFrequency) {
  TempDir temp;
  const struct {
    const char* music;
    double frequency;
  } notes[] = {{"O0 C", 65}, {"O2 E", 330}, {"O4 A", 1760}, {"O5 G", 3136}, {"O6 B", 7902}};
  for (const auto& note : notes) {
    SCOPED_TRACE(note.music);
    Rig rig;
    rig.machine.PlayMusic(std::string("ML T120 L4 ") + note.music);  // 0.52 s
    ASSERT_TRUE(RenderSoundToWav("note.wav", rig.machine.sound().History()));
    Wav wav = ReadWav("note.wav");
    ASSERT_EQ(wav.sample_rate, kWavSampleRate);
    ASSERT_GT(wav.samples.size(), 0.5 * kWavSampleRate);
    double heard = Fundamental(wav.samples, kWavSampleRate / 20, kWavSampleRate / 2, kWavSampleRate);
    EXPECT_NEAR(heard, note.frequency, note.frequency * 0.005);
  }
}

TEST(SpeakerTest, HighTonesDoNotAlias) {
  // A plain square wave at 9 kHz folds its 3rd, 5th and 7th harmonics back
  // to 21, 3 and 15 kHz at 48 kHz; the speaker keeps only what fits.
  const int rate = 48000;
  Speaker speaker(rate, SpeakerLevel(kDefaultVolume));
  std::vector<float> out(rate / 2);
  speaker.Render(out.data(), static_cast<int>(out.size()), 9000);
  double fundamental = Amplitude(out, 9000, rate);
  EXPECT_GT(fundamental, 0.02);
  for (double alias : {21000.0, 3000.0, 15000.0}) EXPECT_LT(Amplitude(out, alias, rate), fundamental / 1000) << alias;
}

TEST(SpeakerTest, TonesFadeInAndOutAtAComfortableLevel) {
  const int rate = 48000;
  const int part = rate / 10;
  Speaker speaker(rate, SpeakerLevel(kDefaultVolume));
  std::vector<float> silence(part), first(part), between(part), again(part);
  speaker.Render(silence.data(), part, 0);
  speaker.Render(first.data(), part, 437);
  speaker.Render(between.data(), part, 0);
  // The phase stood still in the silence, here in the upper half of the
  // square: a tone that simply switched on would jump.
  speaker.Render(again.data(), part, 437);

  for (float x : silence) EXPECT_EQ(x, 0);
  float peak = 0;
  for (float x : first) peak = std::max(peak, std::abs(x));
  EXPECT_GT(peak, 0.1f);  // clearly heard ...
  EXPECT_LT(peak, 0.4f);  // ... well below full scale
  // The tone dies away after its end ...
  for (int i = part - rate / 100; i < part; ++i) EXPECT_LT(std::abs(between[i]), 1e-3);
  // ... and comes back without a jump.
  for (int i = 0; i < rate / 5000; ++i) EXPECT_LT(std::abs(again[i]), peak / 4) << i;
  // Volume scales the level, and 0 is silent.
  EXPECT_DOUBLE_EQ(SpeakerLevel(100), 2 * SpeakerLevel(50));
  EXPECT_EQ(SpeakerLevel(0), 0);
}

// Renders silence in runs of a millisecond until the speaker is at rest;
// returns how many samples that took (at most a second's worth).
int RenderUntilAtRest(Speaker& speaker, std::vector<float>* out = nullptr) {
  const int run = speaker.sample_rate() / 1000;
  std::vector<float> silence(run);
  int samples = 0;
  while (!speaker.AtRest() && samples < speaker.sample_rate()) {
    speaker.Render(silence.data(), run, 0);
    if (out) out->insert(out->end(), silence.begin(), silence.end());
    samples += run;
  }
  return samples;
}

TEST(SpeakerTest, ComesToRestSoonAfterATone) {
  const int rate = 48000;
  // The lowest and the highest tones the game plays, and one between, at
  // the loudest level.
  for (double frequency : {37.0, 437.0, 7902.0}) {
    SCOPED_TRACE(frequency);
    Speaker speaker(rate, SpeakerLevel(100));
    EXPECT_TRUE(speaker.AtRest());
    std::vector<float> tone(rate / 10);
    speaker.Render(tone.data(), static_cast<int>(tone.size()), frequency);
    EXPECT_FALSE(speaker.AtRest());
    const int samples = RenderUntilAtRest(speaker);
    EXPECT_GT(samples, rate / 1000);  // not before the tone has faded out
    EXPECT_LT(samples, rate / 40);    // the filters' tail is short
    // What a device that played on would still play is far below the
    // smallest step of a 16-bit sample.
    std::vector<float> after(rate);
    speaker.Render(after.data(), rate, 0);
    for (float x : after) ASSERT_LT(std::abs(x), 1.0f / 65536);
    EXPECT_TRUE(speaker.AtRest());
  }
}

TEST(SpeakerTest, GoesOnFromRestAsIfItHadPlayedOn) {
  // One speaker stops at rest, as a silent device does; the other plays
  // half a second more of silence. The next tone starts the same on both,
  // its fade-in and first cycles included: no click, nothing cut off.
  const int rate = 48000;
  Speaker stopped(rate, SpeakerLevel(100)), played_on(rate, SpeakerLevel(100));
  std::vector<float> tone(rate / 10);
  for (Speaker* speaker : {&stopped, &played_on}) {
    speaker->Render(tone.data(), static_cast<int>(tone.size()), 437);
    RenderUntilAtRest(*speaker);
  }
  std::vector<float> silence(rate / 2);
  played_on.Render(silence.data(), static_cast<int>(silence.size()), 0);

  std::vector<float> after_stop(rate / 20), after_silence(rate / 20);
  stopped.Render(after_stop.data(), static_cast<int>(after_stop.size()), 660);
  played_on.Render(after_silence.data(), static_cast<int>(after_silence.size()), 660);
  EXPECT_NE(after_stop[0], 0);  // the fade-in starts at the first sample
  for (size_t i = 0; i < after_stop.size(); ++i) ASSERT_NEAR(after_stop[i], after_silence[i], 1e-5) << i;
}

TEST(SpeakerFeedTest, ARestingSpeakerSleepsUntilAnEntryAndStartsItAtOnce) {
  const int rate = 48000, count = 1024;
  Speaker speaker(rate, SpeakerLevel(kDefaultVolume));
  SpeakerFeed feed;
  std::vector<float> out(count, 1.0f);
  std::atomic<bool> played = false;
  std::thread audio([&] {
    speaker.PlayOrRest(feed, out.data(), count);
    played = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(played);  // nothing is queued: it sleeps
  feed.Push(440, 20);    // 34 ms, longer than the buffer
  audio.join();

  // As on a new speaker that plays the tone from its first sample.
  Speaker fresh(rate, SpeakerLevel(kDefaultVolume));
  std::vector<float> expected(count);
  fresh.Render(expected.data(), count, 440);
  EXPECT_EQ(out, expected);
}

TEST(SpeakerFeedTest, ASpeakerThatIsNotAtRestPlaysOn) {
  // A tone's tail sounds on with nothing queued; a speaker at rest with an
  // entry queued plays it. Neither waits (a wait would hang the test).
  const int rate = 48000, count = 256;
  Speaker speaker(rate, SpeakerLevel(kDefaultVolume));
  SpeakerFeed feed;
  std::vector<float> out(count);
  speaker.Render(out.data(), count, 440);
  speaker.PlayOrRest(feed, out.data(), count);
  EXPECT_NE(out[0], 0);
  RenderUntilAtRest(speaker);
  feed.Push(440, 20);
  speaker.PlayOrRest(feed, out.data(), count);
  EXPECT_FALSE(speaker.AtRest());
}

TEST(SpeakerFeedTest, StoppingTheWaitsWakesASleepingSpeakerForGood) {
  // The device closing: its callback must return, now and afterwards.
  const int rate = 48000, count = 256;
  Speaker speaker(rate, SpeakerLevel(kDefaultVolume));
  SpeakerFeed feed;
  std::vector<float> out(count, 1.0f);
  std::thread audio([&] { speaker.PlayOrRest(feed, out.data(), count); });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  feed.StopWaits();
  audio.join();
  EXPECT_EQ(out, std::vector<float>(count, 0.0f));  // silence
  speaker.PlayOrRest(feed, out.data(), count);
}

TEST(SpeakerFeedTest, PlaysEntriesBackToBackForTheirExactDurations) {
  // 100 entries of 3 ticks: 24716.7 samples at 48 kHz in all. Rounding each
  // entry on its own would be 33 samples out.
  for (int rate : {48000, 44100}) {
    SCOPED_TRACE(rate);
    SpeakerFeed feed;
    for (int i = 0; i < 100; ++i) feed.Push(i % 2 ? 500 : 600, 3);
    int64_t sounding = 0;
    int changes = 0;
    double last = 0, frequency = 0;
    for (;;) {
      int n = feed.Take(rate, 512, frequency);
      if (frequency == 0) break;
      if (frequency != last) ++changes;
      last = frequency;
      sounding += n;
    }
    double exact = 100 * 3 * 2048.0 * rate / 1193180;
    EXPECT_NEAR(static_cast<double>(sounding), exact, 1.0);
    EXPECT_EQ(changes, 100);
    EXPECT_EQ(feed.size(), 0u);
  }
}

TEST(SpeakerFeedTest, FollowsTheQueueAndStopsAtOnce) {
  Rig rig;
  Machine& m = rig.machine;
  std::shared_ptr<SpeakerFeed> feed = m.sound().ConnectSpeaker();
  m.PlayMusic("MB T120 L4 O4 AB");
  ASSERT_EQ(feed->size(), 4u);
  double frequency = 0;
  EXPECT_EQ(feed->Take(48000, 256, frequency), 256);
  EXPECT_EQ(frequency, 1760);
  m.PlayTone(440, 0);  // stops all sound
  EXPECT_EQ(feed->size(), 0u);
  EXPECT_EQ(feed->Take(48000, 256, frequency), 256);
  EXPECT_EQ(frequency, 0);
}

}  // namespace
}  // namespace orv
