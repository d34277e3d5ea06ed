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

enum class Failure { ReadOnlyDirectory, DiskFull };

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
