// The intro: three pictures with their tunes, and the key that ends it.

#include "tests/program/fixture.h"

namespace orv {
namespace {

using namespace orv::testing;

class IntroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteAllResources(dir);
    GraphicsScreen(rig.machine);
  }
  DataDir dir;
  Rig rig;
};

TEST_F(IntroTest, MissingPictureIsError53) {
  dir.Remove("tamvelin.gra");
  EXPECT_EQ(ErrorOf([&] { Intro(rig.state); }), 53);
}

}  // namespace
}  // namespace orv
