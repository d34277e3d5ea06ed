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

class IntroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteAllResources(dir);
    GraphicsScreen(rig.machine);
  }
  DataDir dir;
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
}

TEST_F(IntroTest, MissingPictureIsError53) {
  dir.Remove("tamvelin.gra");
  EXPECT_EQ(ErrorOf([&] { Intro(rig.state); }), 53);
}

}  // namespace
}  // namespace orv
