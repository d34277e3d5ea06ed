// A file store given folders: reads from the player's folder first and then
// from the data folder, writes into the player's folder made at the first
// write, each file written told once it is there, and a missing file told
// with every folder looked in.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/file_store.h"
#include "platform/files/item_reader.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class StoreInFolders : public ::testing::Test {
 protected:
  StoreInFolders() {
    fs::create_directory(dir_.path() / "data");
    store_.UseFolders({player_, data_}, player_);
    store_.OnFileNotFound([this](const std::string& notice) { notices_.push_back(notice); });
  }
  std::string Read(const std::string& name) { return store_.ReadWhole(name, 1000); }

  TempDir dir_;
  const std::string player_ = (dir_.path() / "home/.local/share/orvantis").string();
  const std::string data_ = (dir_.path() / "data").string();
  FileStore store_;
  std::vector<std::string> notices_;
};

TEST_F(StoreInFolders, AFileIsReadFromThePlayersFolderFirstThenFromTheData) {
  dir_.Write("data/highscre.dat", "shipped");
  EXPECT_EQ(Read("highscre.dat"), "shipped");
  EXPECT_EQ(store_.DigestOnDisk("highscre.dat"), DigestOf("shipped"));

  store_.WriteWhole("highscre.dat", "the player's");
  EXPECT_EQ(dir_.Read("home/.local/share/orvantis/highscre.dat"), "the player's");
  EXPECT_EQ(dir_.Read("data/highscre.dat"), "shipped");
  EXPECT_EQ(Read("highscre.dat"), "the player's");
  EXPECT_EQ(store_.DigestOnDisk("highscre.dat"), DigestOf("the player's"));
  EXPECT_EQ(store_.OpenItems("highscre.dat")->ReadString(), "the player's");
  EXPECT_TRUE(notices_.empty());
}

TEST_F(StoreInFolders, ThePlayersFolderIsMadeAtTheFirstWriteForThisUserAlone) {
  dir_.Write("data/loading.ary", "data");
  Read("loading.ary");
  EXPECT_FALSE(fs::exists(dir_.path() / "home"));  // reading makes nothing
  store_.WriteWhole("gameback.gra", "background");
  struct stat info;
  ASSERT_EQ(::stat(player_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(dir_.Read("home/.local/share/orvantis/gameback.gra"), "background");
  EXPECT_FALSE(fs::exists(dir_.path() / "data/gameback.gra"));

  // A player's folder that cannot be made: the write fails with 61.
  FileStore blocked;
  dir_.Write("home/file", "");
  blocked.UseFolders({data_}, (dir_.path() / "home/file/orvantis").string());
  EXPECT_EQ(ErrorOf([&] { blocked.WriteWhole("gameback.gra", "background"); }), 61);
}

TEST_F(StoreInFolders, AMissingFileIsToldWithEveryFolderInTheOrderLookedIn) {
  EXPECT_EQ(ErrorOf([&] { Read("ships.ary"); }), 53);
  EXPECT_EQ(ErrorOf([&] { store_.OpenItems("setup.dat"); }), 53);
  EXPECT_EQ(store_.DigestOnDisk("ships.ary"), std::nullopt);
  EXPECT_EQ(notices_, (std::vector<std::string>{"ships.ary was not found in " + player_ + " or " + data_,
                                                "setup.dat was not found in " + player_ + " or " + data_}));

  // Something else by that name in the player's folder stops the search
  // there: it is named, and the data folder's file is not read in its place.
  notices_.clear();
  dir_.Write("data/manual.dat", "shipped");
  fs::create_directories(dir_.path() / "home/.local/share/orvantis/manual.dat");
  EXPECT_EQ(ErrorOf([&] { Read("manual.dat"); }), 53);
  EXPECT_EQ(notices_, std::vector<std::string>{"manual.dat in " + player_ + " is no file that can be read"});
}

TEST_F(StoreInFolders, EachFileWrittenIsToldOnceItIsInThePlayersFolderAndAFailedWriteIsNot) {
  std::vector<std::string> told;
  store_.OnFileWritten([&](const std::string& name) {
    told.push_back(name + ": " + dir_.Read("home/.local/share/orvantis/" + name));
  });
  store_.WriteWhole("highscre.dat", "first");
  store_.WriteWhole("highscre.dat", "second");
  store_.WriteWhole("gameback.gra", "background");
  fs::create_directory(player_ + "/taken.dat");  // no file can replace it
  EXPECT_EQ(ErrorOf([&] { store_.WriteWhole("taken.dat", "bytes"); }), 61);
  EXPECT_EQ(ErrorOf([&] { store_.WriteWhole("", "bytes"); }), 61);
  dir_.Write("data/credits.dat", "shipped");
  Read("credits.dat");  // reading tells nothing
  EXPECT_EQ(told, (std::vector<std::string>{"highscre.dat: first", "highscre.dat: second",
                                            "gameback.gra: background"}));
}

}  // namespace
}  // namespace orv
