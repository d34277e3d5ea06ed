// Whole runs of the program on the headless host.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/run.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

// The game's data files, as the build makes them, in a fresh working directory.
struct GameDir : TempDir {
  GameDir() { CopyShippedFiles(); }
};

struct Outcome {
  RunEnd end;
  Nanos time;
  int presents;
  Display screen;
};

// Through the intro and the menu into a game of 20 seconds, out of it,
// and through the credits to the end.
Outcome RunWithScript() {
  GameDir dir;
  Rig rig;
  rig.host.Press(keys::Enter);
  rig.host.PressAfter(kSecond, keys::Space);
  rig.host.PressAfter(20 * kSecond, keys::Esc);
  rig.host.Press(keys::Up);
  rig.host.Press(keys::Enter);
  rig.host.Press(keys::Space);
  rig.host.Press(keys::Space);
  RunEnd end = RunWholeProgram(rig, 300 * kSecond);
  return {end, rig.host.Now(), rig.host.presents(), rig.machine.display()};
}

TEST(HeadlessRunTest, TheSameScriptGivesTheSameRunBitForBit) {
  const Outcome first = RunWithScript();
  const Outcome second = RunWithScript();
  EXPECT_EQ(RunEndName(first.end), RunEndName(second.end));
  EXPECT_EQ(first.time, second.time);
  EXPECT_EQ(first.presents, second.presents);
  EXPECT_EQ(first.screen.mode(), second.screen.mode());
  EXPECT_EQ(first.screen.pixels(), second.screen.pixels());
  EXPECT_EQ(0, std::memcmp(&first.screen.palette(), &second.screen.palette(), sizeof first.screen.palette()));
  EXPECT_EQ(0, std::memcmp(&first.screen.text(), &second.screen.text(), sizeof first.screen.text()));
}

}  // namespace
}  // namespace orv
