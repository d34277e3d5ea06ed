// Files replaced on disk: the links at a player's file that are followed
// (the player's own, in a folder that is his alone) and those that are not
// (another user's, in a folder others can write, leading nowhere), a link
// swapped in during a save, and what standard error is told when a file
// cannot be written.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/file_store.h"
#include "tests/support/error_of.h"
#include "tests/support/in_child.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// The player's folder "mine" and, beside it, "victim.txt", which stands
// for a file the player may write that no game file leads to (~/.bashrc).
class LinkLayout : public TempDir {
 public:
  LinkLayout() {
    fs::create_directory(path() / "mine");
    Write("victim.txt", "the player's own text");
  }
  std::string At(const std::string& name) const { return (path() / name).string(); }
  // Saves highscre.dat into "mine"; the error, and what was told.
  int Save(std::vector<std::string>& told) const {
    FileStore store;
    store.UseFolders({At("mine")}, At("mine"));
    store.OnFileNotWritten([&](const std::string& notice) { told.push_back(notice); });
    return ErrorOf([&] { store.WriteWhole("highscre.dat", "new table"); });
  }
};

const char* const kOthersLink =
    " was made by another user: the game writes only through links that the player or root made";
const char* const kOpenFolder =
    " is in a folder that other users can write: the game follows a link only in a folder that "
    "is the player's alone";

TEST(DiskFileTest, OnlyThePlayersOwnLinksInHisOwnFolderAreFollowed) {
  const bool superuser = geteuid() == 0;
  const struct {
    const char* what;
    std::function<void(const LinkLayout&)> lay;
    bool needs_superuser;
    bool followed;
    std::string why;  // what follows "the link <mine/highscre.dat>"; empty: followed
  } cases[] = {
      {"the player's own link", [](const LinkLayout& m) {
         fs::create_symlink("../victim.txt", m.At("mine/highscre.dat"));
       }, false, true, ""},
      {"another user's link (planted)", [](const LinkLayout& m) {
         fs::create_symlink(m.At("victim.txt"), m.At("mine/highscre.dat"));
         ASSERT_EQ(lchown(m.At("mine/highscre.dat").c_str(), 65534, 65534), 0);
       }, true, false, kOthersLink},
      {"the player's link in a folder others may write", [](const LinkLayout& m) {
         fs::create_symlink(m.At("victim.txt"), m.At("mine/highscre.dat"));
         ASSERT_EQ(chmod(m.At("mine").c_str(), 0777), 0);
       }, false, false, kOpenFolder},
      {"the player's link where anyone may make files, as in /tmp", [](const LinkLayout& m) {
         fs::create_symlink(m.At("victim.txt"), m.At("mine/highscre.dat"));
         ASSERT_EQ(chmod(m.At("mine").c_str(), 01777), 0);
       }, false, false, kOpenFolder},
      {"the player's link in another user's folder", [](const LinkLayout& m) {
         fs::create_symlink(m.At("victim.txt"), m.At("mine/highscre.dat"));
         ASSERT_EQ(chown(m.At("mine").c_str(), 65534, 65534), 0);
       }, true, false, kOpenFolder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_superuser && !superuser) continue;  // only the superuser can make another's link
    LinkLayout m;
    c.lay(m);
    std::vector<std::string> told;
    const int error = m.Save(told);
    EXPECT_TRUE(fs::is_symlink(m.At("mine/highscre.dat")));
    if (c.followed) {
      EXPECT_EQ(error, 0);
      EXPECT_EQ(m.Read("victim.txt"), "new table");
      EXPECT_TRUE(told.empty());
    } else {
      EXPECT_EQ(error, 61);
      EXPECT_EQ(m.Read("victim.txt"), "the player's own text");
      EXPECT_EQ(told, std::vector<std::string>{"highscre.dat could not be written in " + m.At("mine") +
                                               ": the link " + m.At("mine/highscre.dat") + c.why});
    }
  }
}

TEST(DiskFileTest, NoFileIsMadeThroughALinkThatLeadsNowhere) {
  for (const std::string target : {"victim-missing.txt", "no-folder/victim.txt"}) {
    SCOPED_TRACE(target);
    LinkLayout m;
    fs::create_symlink("../" + target, m.At("mine/highscre.dat"));
    std::vector<std::string> told;
    EXPECT_EQ(m.Save(told), 61);
    EXPECT_FALSE(fs::exists(m.At("victim-missing.txt")));
    EXPECT_FALSE(fs::exists(m.At("no-folder")));
    EXPECT_EQ(told, std::vector<std::string>{
                        "highscre.dat could not be written in " + m.At("mine") + ": the link " +
                        m.At("mine/highscre.dat") + " leads to " + m.At(target) +
                        ", which is not there: the game makes no file through a link"});
  }
  // A link on from the player's link that another user made is no better.
  if (geteuid() != 0) GTEST_SKIP() << "another user's link needs the superuser to make";
  LinkLayout m;
  fs::create_directory(m.At("shared"));
  fs::create_symlink(m.At("victim.txt"), m.At("shared/hall.dat"));
  ASSERT_EQ(lchown(m.At("shared/hall.dat").c_str(), 65534, 65534), 0);
  fs::create_symlink("../shared/hall.dat", m.At("mine/highscre.dat"));
  std::vector<std::string> told;
  EXPECT_EQ(m.Save(told), 61);
  EXPECT_EQ(m.Read("victim.txt"), "the player's own text");
  EXPECT_EQ(told, std::vector<std::string>{"highscre.dat could not be written in " + m.At("mine") +
                                           ": the link " + m.At("shared/hall.dat") + kOthersLink});
}

// Swapped in while a save is under way (after the file was found to be a
// plain file): the link itself is replaced, and its target stays.
TEST(DiskFileTest, ALinkSwappedInDuringASaveIsReplacedNotFollowed) {
  class Swapping : public FileStore {
   public:
    std::function<void()> swap;

   protected:
    void TookIn(const std::string&, const std::string&) override { swap(); }
  };
  LinkLayout m;
  m.Write("mine/highscre.dat", "old table");
  Swapping store;
  store.UseFolders({m.At("mine")}, m.At("mine"));
  store.MergeSaves("highscre.dat", [](const auto&, const std::string& ours, const std::string&) {
    return ours;
  });
  store.swap = [&] {
    fs::create_symlink(m.At("victim.txt"), m.At("mine/planted"));
    fs::rename(m.At("mine/planted"), m.At("mine/highscre.dat"));
  };
  EXPECT_TRUE(store.Save("highscre.dat", "new table"));
  EXPECT_FALSE(fs::is_symlink(m.At("mine/highscre.dat")));
  EXPECT_EQ(m.Read("mine/highscre.dat"), "new table");
  EXPECT_EQ(m.Read("victim.txt"), "the player's own text");
}

// What standard error is told when a file cannot be written: the file, the
// folder and the reason, as the system words it.
TEST(DiskFileTest, AFailedWriteIsToldWithTheFileTheFolderAndWhy) {
  struct Case {
    const char* what;
    std::function<void(const LinkLayout&)> lay;
    std::string why;  // the end of the sentence
  };
  const Case cases[] = {
      {"a write-protected table", [](const LinkLayout& m) {
         m.Write("mine/highscre.dat", "old");
         ASSERT_EQ(chmod(m.At("mine/highscre.dat").c_str(), 0444), 0);
       }, "it is write-protected"},
      {"a folder by its name", [](const LinkLayout& m) { fs::create_directory(m.At("mine/highscre.dat")); },
       "it is no regular file"},
      {"a file too large to be written", [](const LinkLayout&) {
         rlimit small{4, 4};
         ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
       }, "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LinkLayout m;
    // In a child: the limits stay there.
    const ChildEnd end = InChild([&](std::string& told) {
      std::signal(SIGXFSZ, SIG_IGN);
      c.lay(m);
      std::vector<std::string> notices;
      const int error = m.Save(notices);
      if (!notices.empty()) told = notices[0];
      return error;
    });
    EXPECT_EQ(end.status, 61);
    const std::string& told = end.told;
    EXPECT_EQ(told, "highscre.dat could not be written in " + m.At("mine") + ": " + c.why);
  }
}

// A player's folder that cannot be made, or written, for an ordinary user
// (a child that gives up the superuser's rights where the test has them).
TEST(DiskFileTest, AFolderThatCannotBeMadeOrWrittenIsTold) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  fs::create_directory(dir.path() / "home");
  ASSERT_EQ(chmod((dir.path() / "home").c_str(), 0555), 0);
  fs::create_directories(dir.path() / "locked/orvantis");
  ASSERT_EQ(chmod((dir.path() / "locked/orvantis").c_str(), 0555), 0);
  const struct {
    std::string folder, told;
  } cases[] = {
      {(dir.path() / "home/.local/share/orvantis").string(),
       "gameback.gra could not be written in " + (dir.path() / "home/.local/share/orvantis").string() +
           ": the folder could not be made: Permission denied"},
      {(dir.path() / "locked/orvantis").string(),
       "gameback.gra could not be written in " + (dir.path() / "locked/orvantis").string() +
           ": Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const ChildEnd end = InChild(
        [&](std::string& told) {
          FileStore store;
          store.UseFolders({c.folder}, c.folder);
          store.OnFileNotWritten([&](const std::string& notice) { told = notice; });
          return ErrorOf([&] { store.WriteWhole("gameback.gra", "background"); });
        },
        true);
    EXPECT_EQ(end.status, 61);
    const std::string& told = end.told;
    EXPECT_EQ(told, c.told);
  }
}

}  // namespace
}  // namespace orv
