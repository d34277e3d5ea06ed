// The intro: three pictures with their tunes, and the key that ends it.

#include "tests/program/fixture.h"

namespace orv {
namespace {

using namespace orv::testing;

// The first frame that shows the whole of picture `colour` (its corner is
// the last pixel a circle wipe reaches), or -1.
int FirstFrameOf(const SnapshotHost& host, uint8_t colour) {
  for (size_t i = 0; i < host.frames.size(); ++i)
    if (host.frames[i][0] == colour && host.frames[i][100 * Display::kWidth + 160] == colour)
      return static_cast<int>(i);
  return -1;
}

// The tones of the played entries, in order.
std::vector<SoundEntry> Tones(Machine& m) {
  std::vector<SoundEntry> tones;
  for (const SoundEntry& e : m.sound().History())
    if (e.kind == SoundKind::Tone) tones.push_back(e);
  return tones;
}

// The frequency of a semitone (0 = C) in an octave: its octave-6 value
// shifted down, rounded half up.
double NoteFrequency(int semitone, int octave) {
  static const int kOctave6[12] = {4186, 4435, 4699, 4978, 5274, 5588,
                                   5920, 6272, 6645, 7040, 7459, 7902};
  int shift = 6 - octave;
  int f = kOctave6[semitone];
  return shift == 0 ? f : (f >> shift) + ((f >> (shift - 1)) & 1);
}

// The semitones of one playing of the tune: 34 single notes, then the six
// of "bg+eg+bg" (with "+l4a": the last one sharpened, and a closing a).
std::vector<int> TuneSemitones(bool closing) {
  enum { C = 0, E = 4, F = 5, G = 7, Gs = 8, A = 9, B = 11, D = 2 };
  std::vector<int> notes = {E, A, C, A, E, A, C, A, D, G, B, G, D, G, B, G, C,
                            F, A, F, C, F, A, F, D, F, A, F, D, F, A, F, E, G,
                            B, Gs, E, Gs, B, G};
  if (closing) {
    notes.back() = Gs;
    notes.push_back(A);
  }
  return notes;
}

class IntroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteAllResources(dir);
    GraphicsScreen(rig.machine);
  }
  TempDir dir;
  SnapshotRig rig;
};

TEST_F(IntroTest, ShowsThePicturesInTurnAndEndsWithAWipe) {
  Intro(rig.state);
  int logo = FirstFrameOf(rig.host, 1);
  int presents = FirstFrameOf(rig.host, 2);
  int title = FirstFrameOf(rig.host, 3);
  EXPECT_GE(logo, 0);
  EXPECT_GT(presents, logo);
  EXPECT_GT(title, presents);
  EXPECT_EQ(rig.machine.display().Pixel(160, 100), 0);
}

TEST_F(IntroTest, KeyDuringTheFirstTuneSkipsTheRest) {
  // Without the other two pictures the intro would end on error 53.
  dir.Remove("presents.gra");
  dir.Remove("orvantis.gra");
  // The line wipe takes about 0.4 s, then the logo's tune some 4 s.
  rig.host.PressAt(rig.host.Now() + 1500 * kMillisecond, keys::Char('x'));
  Intro(rig.state);
  EXPECT_GE(FirstFrameOf(rig.host, 1), 0);
  EXPECT_EQ(FirstFrameOf(rig.host, 2), -1);
  EXPECT_EQ(rig.machine.display().Pixel(160, 100), 0);  // one closing wipe
  EXPECT_EQ(rig.machine.ReadKey(), "");                 // the key was consumed
  std::vector<SoundEntry> tones = Tones(rig.machine);
  EXPECT_LT(tones.size(), 40u);  // not even the first tune to its end
  for (const SoundEntry& t : tones) EXPECT_LT(t.frequency, NoteFrequency(0, 3));  // octave 2
}

TEST_F(IntroTest, PlaysFourTunesInOctaves2413) {
  Intro(rig.state);
  std::vector<SoundEntry> tones = Tones(rig.machine);
  std::vector<double> expected;
  const int octaves[4] = {2, 4, 1, 3};
  for (int t = 0; t < 4; ++t)
    for (int semitone : TuneSemitones(t == 3)) expected.push_back(NoteFrequency(semitone, octaves[t]));
  ASSERT_EQ(tones.size(), expected.size());
  for (size_t i = 0; i < tones.size(); ++i) EXPECT_EQ(tones[i].frequency, expected[i]) << "tone " << i;
  // Eighth notes at tempo 255, the closing a a quarter note.
  EXPECT_EQ(tones.front().ticks, 61);
  EXPECT_EQ(tones.back().ticks, 2 * 61 + 1);
}

TEST_F(IntroTest, TheLastTwoNotesSoundUnderTheWipe) {
  Intro(rig.state);
  std::vector<SoundEntry> tones = Tones(rig.machine);
  // The first frame of the wipe after the logo: its centre turns black.
  size_t wipe = FirstFrameOf(rig.host, 1);
  while (wipe < rig.host.frames.size() && rig.host.frames[wipe][100 * Display::kWidth + 160] == 1)
    ++wipe;
  ASSERT_LT(wipe, rig.host.frames.size());
  Nanos wipe_time = rig.host.frame_times[wipe];
  // Note 33 was played out in the foreground (to its last 2 ticks).
  EXPECT_GE(wipe_time, tones[32].end - QueueTicksToNanos(2));
  EXPECT_LT(wipe_time, tones[33].end);  // note 34 still sounded, 35 to come
}

TEST_F(IntroTest, TheNoteListIsReadAfreshAtEveryStart) {
  Intro(rig.state);
  size_t first_run = Tones(rig.machine).size();
  Intro(rig.state);
  std::vector<SoundEntry> tones = Tones(rig.machine);
  ASSERT_EQ(tones.size(), 2 * first_run);
  EXPECT_EQ(tones.back().frequency, NoteFrequency(9, 3));          // the closing a
  EXPECT_EQ(tones[tones.size() - 2].frequency, NoteFrequency(8, 3));  // g sharp, once
}

TEST_F(IntroTest, MissingPictureIsError53) {
  dir.Remove("tamvelin.gra");
  EXPECT_EQ(ErrorOf([&] { Intro(rig.state); }), 53);
}

}  // namespace
}  // namespace orv
