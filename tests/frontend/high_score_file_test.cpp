// Saving the hall of fame: a save that fails leaves the old file whole.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/frontend/fixture.h"

namespace orv {
namespace {

using namespace orv::frontend_testing;

enum class Failure { ReadOnlyDirectory, DiskFull, NotThePlayersFile };

// Saves a new table in a child process that meets `failure`, and returns
// the number of the run-time error it met (0: none; 255: something else
// went wrong). A child keeps the limits and the dropped privileges away
// from the other tests.
int SaveInChild(Failure failure) {
  const pid_t child = fork();
  if (child == 0) {
    if (failure == Failure::ReadOnlyDirectory) {
      chmod(".", 0555);
      // The superuser writes into any directory; an ordinary user does not.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(255);
    } else if (failure == Failure::NotThePlayersFile) {
      // The superuser's table, in a folder everyone may write.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
    } else {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{100, 100};  // bytes a file may grow to
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(255);
    }
    int number = 0;
    try {
      Rig rig;
      for (int i = 1; i <= 7; ++i) rig.state.HighScores[i].Score = static_cast<int16_t>(1000 * i);
      SaveHighScores(rig.state);
    } catch (const RuntimeError& e) {
      number = e.number();
    } catch (...) {
      number = 255;
    }
    _exit(number);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

TEST(HighScoreFileTest, AFailedSaveKeepsTheOldTable) {
  for (Failure failure : {Failure::ReadOnlyDirectory, Failure::DiskFull}) {
    SCOPED_TRACE(failure == Failure::ReadOnlyDirectory ? "read-only directory" : "disk full");
    TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    std::vector<int> old_numbers;
    for (int i = 0; i < 7; ++i) {
      old_numbers.insert(old_numbers.end(), 20, 65 * 65);
      old_numbers.push_back(7 - i);
    }
    const std::string old_file = WrittenNumbers(old_numbers);
    dir.Write("highscre.dat", old_file);

    // Either way the error screen would show 61.
    EXPECT_EQ(SaveInChild(failure), kDiskFull);
    EXPECT_EQ(dir.Read("highscre.dat"), old_file);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"highscre.dat"});
  }
}

// The table that a fresh state saves: seven blank names with score 0.
std::string FreshTable() {
  std::vector<int> numbers;
  for (int i = 0; i < 7; ++i) {
    numbers.insert(numbers.end(), 20, 1024);
    numbers.push_back(0);
  }
  return WrittenNumbers(numbers);
}

mode_t ModeOf(const char* name) {
  struct stat info;
  return stat(name, &info) == 0 ? info.st_mode & 07777 : 0;
}

// A table the player may not write is not replaced: the save fails with 61
// (the error screen's number) and the old table stays as it was.
TEST(HighScoreFileTest, ATableThePlayerMayNotWriteIsAFailedSave) {
  {
    SCOPED_TRACE("write-protected");
    TempDir dir;
    dir.Write("highscre.dat", "old table");
    ASSERT_EQ(chmod("highscre.dat", 0444), 0);
    Rig rig;
    EXPECT_EQ(ErrorOf([&] { SaveHighScores(rig.state); }), kDiskFull);
    EXPECT_EQ(dir.Read("highscre.dat"), "old table");
    EXPECT_EQ(ModeOf("highscre.dat"), 0444u);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"highscre.dat"});
  }
  if (geteuid() != 0) GTEST_SKIP() << "another user's table needs the superuser to make";
  {
    SCOPED_TRACE("another user's table");
    TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    dir.Write("highscre.dat", "old table");
    ASSERT_EQ(chmod("highscre.dat", 0644), 0);
    EXPECT_EQ(SaveInChild(Failure::NotThePlayersFile), kDiskFull);
    EXPECT_EQ(dir.Read("highscre.dat"), "old table");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"highscre.dat"});
  }
}

// A table kept elsewhere through a link is replaced where it is, in one
// step beside itself, and the link stays; a replaced table keeps its
// permissions, whatever the umask.
TEST(HighScoreFileTest, ASaveKeepsTheTablesLinkAndPermissions) {
  namespace fs = std::filesystem;
  TempDir dir;
  fs::create_directory("tables");
  dir.Write("tables/hall.dat", "old table");
  ASSERT_EQ(chmod("tables/hall.dat", 0600), 0);
  fs::create_symlink("tables/hall.dat", "highscre.dat");
  Rig rig;
  SaveHighScores(rig.state);
  EXPECT_TRUE(fs::is_symlink("highscre.dat"));
  EXPECT_EQ(fs::read_symlink("highscre.dat"), "tables/hall.dat");
  EXPECT_EQ(dir.Read("tables/hall.dat"), FreshTable());
  EXPECT_EQ(ModeOf("tables/hall.dat"), 0600u);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator("tables")) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"hall.dat"});

  fs::remove("highscre.dat");
  dir.Write("highscre.dat", "old table");
  ASSERT_EQ(chmod("highscre.dat", 0640), 0);
  const mode_t umask_before = umask(0);
  SaveHighScores(rig.state);
  umask(umask_before);
  EXPECT_EQ(dir.Read("highscre.dat"), FreshTable());
  EXPECT_EQ(ModeOf("highscre.dat"), 0640u);
}

TEST(HighScoreFileTest, ASaveReplacesTheOldFile) {
  TempDir dir;
  dir.Write("highscre.dat", std::string(5000, 'x'));
  Rig rig;
  SaveHighScores(rig.state);
  std::vector<int> numbers;
  for (int i = 0; i < 7; ++i) {
    numbers.insert(numbers.end(), 20, 1024);
    numbers.push_back(0);
  }
  EXPECT_EQ(dir.Read("highscre.dat"), WrittenNumbers(numbers));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"highscre.dat"});
}

}  // namespace
}  // namespace orv
