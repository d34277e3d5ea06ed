// Screen files saved and loaded, and files replaced in one step and read up to a limit.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/errors.h"
#include "platform/files/files.h"
#include "tests/support/error_of.h"
#include "tests/support/rig.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh directory of its own.
struct InTempDir : ::testing::Test {
  void Write(const std::string& name, const std::string& bytes) const { dir.Write(name, bytes); }
  std::string Read(const std::string& name) const { return dir.Read(name); }
  // A screen file header with the given length, then `present` bytes of `value`.
  static std::string ScreenFile(unsigned length, size_t present, char value) {
    // The length fills the last two of the seven bytes, low byte first: 64000 is 0xFA00, stored as
    // 00 FA. A character list keeps the zero bytes, where a plain string literal would end.
    std::string s = {'\xFD', '\x00', '\xA0', '\x00', '\x00', static_cast<char>(length & 0xFF),
                     static_cast<char>(length >> 8)};
    return s + std::string(present, value);
  }
  // A base's members are made before those of a derived fixture, so the directory is there before
  // the Rig of ScreenFiles.
  TempDir dir;
};

// Starts with all 64000 pixels in colour 9, so a pixel that a load did not reach is known by its
// 9.
struct ScreenFiles : InTempDir {
  ScreenFiles() {
    rig.machine.SetScreenMode(13);
    rig.machine.FillBox(0, 0, 319, 199, 9);
  }
  const Display& display() const { return rig.machine.display(); }
  Rig rig;
};

TEST_F(ScreenFiles, SavedScreenLoadsBackTheSamePixels) {
  for (int r = 10; r < 100; r += 7) rig.machine.DrawCircle(160, 100, r, r);
  const auto saved = display().pixels();
  rig.machine.SaveScreen("back.gra", 0, 64000);
  const std::string file = Read("back.gra");
  ASSERT_EQ(file.size(), 64007u);
  EXPECT_EQ(file.substr(0, 7), ScreenFile(64000, 0, 0));
  // Pixel (70, 100) is number 100 x 320 + 70 = 32070 of the screen, so byte 32077 behind the
  // header.
  EXPECT_EQ(static_cast<uint8_t>(file[7 + 100 * 320 + 70]), saved[100 * 320 + 70]);

  // Without this, a load that did nothing would pass.
  rig.machine.ClearScreen();
  rig.machine.LoadScreen("back.gra", 0);
  EXPECT_EQ(display().pixels(), saved);
}

TEST_F(ScreenFiles, LengthFieldSaysHowMuchIsCopied) {
  // 32000 bytes are 100 rows of 320: the copy ends at (319, 99), and (0, 100) keeps its 9.
  Write("half.gra", ScreenFile(32000, 32000, 5));
  rig.machine.LoadScreen("half.gra", 0);
  EXPECT_EQ(display().Pixel(319, 99), 5);
  EXPECT_EQ(display().Pixel(0, 100), 9);
}

TEST_F(ScreenFiles, ShortMissingAndUnwritableFiles) {
  // The header promises 64000 bytes but 1000 follow. The last, number 999, lands at column 39 of
  // row 3; column 40 stays as it was.
  Write("short.gra", ScreenFile(64000, 1000, 3));
  EXPECT_EQ(ErrorOf([&] { rig.machine.LoadScreen("short.gra", 0); }), kBadFileMode);
  EXPECT_EQ(display().Pixel(999 % 320, 999 / 320), 3);  // what was there was copied
  EXPECT_EQ(display().Pixel(1000 % 320, 1000 / 320), 9);

  Write("stub.gra", "\xFD\x00");
  EXPECT_EQ(ErrorOf([&] { rig.machine.LoadScreen("stub.gra", 0); }), kBadFileMode);
  EXPECT_EQ(ErrorOf([&] { rig.machine.LoadScreen("missing.gra", 0); }), kFileNotFound);
  fs::create_directory("folder.gra");
  EXPECT_EQ(ErrorOf([&] { rig.machine.LoadScreen("folder.gra", 0); }), kFileNotFound);
  EXPECT_EQ(ErrorOf([&] { rig.machine.SaveScreen("folder.gra", 0, 64000); }), kDiskFull);
  // The three entries counted below are short.gra, stub.gra and folder.gra; a temporary file left
  // by a failed save would be a fourth.
  EXPECT_EQ(ErrorOf([&] { rig.machine.SaveScreen("no/such/dir.gra", 0, 64000); }), kDiskFull);
  // Nothing is left behind by the failed writes.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 3);
}

TEST_F(InTempDir, WholeFilesReplaceAtOnceAndReadUpToALimit) {
  Write("data", "old contents");
  FileStore disk;
  disk.WriteWhole("data", "new");
  EXPECT_EQ(Read("data"), "new");
  // A limit below the file's size cuts the contents short and is no error.
  EXPECT_EQ(disk.ReadWhole("data", 2), "ne");
  EXPECT_EQ(disk.ReadWhole("data", 100), "new");
  disk.WriteWhole("empty", "");
  EXPECT_EQ(disk.ReadWhole("empty", 100), "");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace orv
