// The kept runs in runs/ of the player's folder: their names by date and
// time, a new one never made through a link or over anything, the list
// newest first, and the oldest removed beyond what is kept, touching
// nothing that is not a kept run.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/kept_runs.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

std::tm At(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return t;
}

int Mode(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Makes the kept run and writes `text` into it; its name in runs/.
std::string Keep(const fs::path& player, const std::tm& when, const std::string& text = "run\n") {
  NewKeptRun run = CreateKeptRun(player.string(), when);
  EXPECT_TRUE(run.file) << run.error;
  if (!run.file) return "";
  std::fputs(text.c_str(), run.file);
  std::fclose(run.file);
  return fs::path(run.path).filename().string();
}

TEST(KeptRunsTest, NamesGoByTheLocalMinuteAndTheirNumberInIt) {
  EXPECT_EQ(KeptRunName(At(2026, 12, 25, 14, 32), 1), "2026-12-25-1432.rec");
  EXPECT_EQ(KeptRunName(At(2026, 12, 25, 14, 32), 2), "2026-12-25-1432-2.rec");
  EXPECT_EQ(KeptRunName(At(2027, 1, 2, 3, 4), 10), "2027-01-02-0304-10.rec");

  struct Case {
    const char* name;
    bool kept;
    int number;
  };
  const Case cases[] = {
      {"2026-12-25-1432.rec", true, 1},
      {"2026-12-25-1432-2.rec", true, 2},
      {"2026-12-25-1432-9999.rec", true, 9999},
      {"2026-12-25-1432-1.rec", false, 0},   // the first of a minute has no number
      {"2026-12-25-1432-02.rec", false, 0},  // nor a leading zero
      {"2026-12-25-1432-.rec", false, 0},
      {"2026-12-25-1432-10000.rec", false, 0},
      {"2026-12-25-1432.rec.tmp", false, 0},
      {"2026-12-25-1432.REC", false, 0},
      {"2026-12-25-143.rec", false, 0},
      {"2026-12-25_1432.rec", false, 0},
      {"x026-12-25-1432.rec", false, 0},
      {"game.rec", false, 0},
      {".rec", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<KeptRunOrder> order = OrderOfKeptRun(c.name);
    EXPECT_EQ(order.has_value(), c.kept);
    if (order) {
      EXPECT_EQ(order->minute, "2026-12-25-1432");
      EXPECT_EQ(order->number, c.number);
    }
  }
}

TEST(KeptRunsTest, ANewRunTakesTheFirstFreeNameOfItsMinuteAndNeverAnythingThere) {
  TempDir dir;
  const fs::path player = dir.path() / "share" / "orvantis";
  const fs::path runs = player / "runs";
  const std::tm when = At(2026, 12, 25, 14, 32);

  // The player's folder and runs/ are made, for the player alone.
  EXPECT_EQ(Keep(player, when, "first\n"), "2026-12-25-1432.rec");
  EXPECT_EQ(Mode(player), 0700);
  EXPECT_EQ(Mode(runs), 0700);
  EXPECT_EQ(Mode(runs / "2026-12-25-1432.rec"), 0600);
  EXPECT_EQ(dir.Read("share/orvantis/runs/2026-12-25-1432.rec"), "first\n");

  // Names taken by a file, a folder, a link to a file and a link that
  // leads nowhere are passed over, and what is there stays as it was.
  dir.Write("share/orvantis/runs/2026-12-25-1432-2.rec", "someone's\n");
  fs::create_directory(runs / "2026-12-25-1432-3.rec");
  dir.Write("target", "the link's target\n");
  fs::create_symlink(dir.path() / "target", runs / "2026-12-25-1432-4.rec");
  fs::create_symlink(dir.path() / "nowhere", runs / "2026-12-25-1432-5.rec");
  EXPECT_EQ(Keep(player, when, "second\n"), "2026-12-25-1432-6.rec");
  EXPECT_EQ(dir.Read("share/orvantis/runs/2026-12-25-1432.rec"), "first\n");
  EXPECT_EQ(dir.Read("share/orvantis/runs/2026-12-25-1432-2.rec"), "someone's\n");
  EXPECT_EQ(dir.Read("target"), "the link's target\n");
  EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
  EXPECT_EQ(dir.Read("share/orvantis/runs/2026-12-25-1432-6.rec"), "second\n");
}

TEST(KeptRunsTest, ARunsFolderThatIsALinkOrAFileKeepsNoRun) {
  TempDir dir;
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_directories(dir.path() / "linked");
  fs::create_symlink(dir.path() / "elsewhere", dir.path() / "linked" / "runs");
  fs::create_directories(dir.path() / "filed");
  dir.Write("filed/runs", "a file\n");
  for (const char* player : {"linked", "filed"}) {
    SCOPED_TRACE(player);
    const NewKeptRun run = CreateKeptRun((dir.path() / player).string(), At(2026, 12, 25, 14, 32));
    EXPECT_EQ(run.file, nullptr);
    EXPECT_EQ(run.error, (dir.path() / player / "runs").string() +
                             ": not a folder of its own (a link, or a file)");
  }
  EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
  EXPECT_EQ(dir.Read("filed/runs"), "a file\n");
}

TEST(KeptRunsTest, TheNewestAreKeptAndOnlyKeptRunsAreEverRemoved) {
  TempDir dir;
  const fs::path player = dir.path() / "player";
  const fs::path runs = player / "runs";
  // Seven runs over three minutes of two days; the numbers order a minute.
  const std::vector<std::pair<std::tm, int>> made = {
      {At(2026, 12, 24, 23, 59), 1}, {At(2026, 12, 25, 9, 5), 1},  {At(2026, 12, 25, 9, 5), 2},
      {At(2026, 12, 25, 9, 5), 3},   {At(2026, 12, 25, 9, 5), 4},  {At(2026, 12, 25, 14, 32), 1},
      {At(2026, 12, 25, 14, 32), 2},
  };
  for (const auto& [when, number] : made) EXPECT_EQ(Keep(player, when), KeptRunName(when, number));
  // Runs 10 to 12 of 09:05, so that "-10" must not sort before "-2".
  fs::create_directories(runs);
  for (const char* name : {"2026-12-25-0905-10.rec", "2026-12-25-0905-11.rec", "2026-12-25-0905-12.rec"})
    dir.Write(std::string("player/runs/") + name, "run\n");
  // What is no kept run stays whatever its name: the player's own file,
  // a link and a folder named as kept runs, an unfinished write.
  dir.Write("player/runs/my best game.rec", "mine\n");
  dir.Write("outside.rec", "outside\n");
  fs::create_symlink(dir.path() / "outside.rec", runs / "2000-01-01-0000.rec");
  fs::create_directory(runs / "2000-01-01-0001.rec");
  dir.Write("player/runs/2000-01-01-0002.rec.orvantis-1-1.tmp", "");

  EXPECT_EQ(ListKeptRuns(runs.string()),
            (std::vector<std::string>{"2026-12-25-1432-2.rec", "2026-12-25-1432.rec", "2026-12-25-0905-12.rec",
                                      "2026-12-25-0905-11.rec", "2026-12-25-0905-10.rec", "2026-12-25-0905-4.rec",
                                      "2026-12-25-0905-3.rec", "2026-12-25-0905-2.rec", "2026-12-25-0905.rec",
                                      "2026-12-24-2359.rec"}));
  EXPECT_EQ(PruneKeptRuns(runs.string(), 50), std::vector<std::string>{});
  EXPECT_EQ(PruneKeptRuns(runs.string(), 6),
            (std::vector<std::string>{"2026-12-25-0905-3.rec", "2026-12-25-0905-2.rec", "2026-12-25-0905.rec",
                                      "2026-12-24-2359.rec"}));
  EXPECT_EQ(ListKeptRuns(runs.string()).size(), 6u);
  EXPECT_EQ(ListKeptRuns(runs.string()).back(), "2026-12-25-0905-4.rec");
  EXPECT_EQ(dir.Read("player/runs/my best game.rec"), "mine\n");
  EXPECT_TRUE(fs::is_symlink(runs / "2000-01-01-0000.rec"));
  EXPECT_EQ(dir.Read("outside.rec"), "outside\n");
  EXPECT_TRUE(fs::is_directory(runs / "2000-01-01-0001.rec"));
  EXPECT_TRUE(fs::exists(runs / "2000-01-01-0002.rec.orvantis-1-1.tmp"));

  EXPECT_EQ(PruneKeptRuns(runs.string(), 0).size(), 6u);
  EXPECT_TRUE(ListKeptRuns(runs.string()).empty());
  EXPECT_EQ(dir.Read("player/runs/my best game.rec"), "mine\n");
}

}  // namespace
}  // namespace orv
