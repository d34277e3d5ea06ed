// The search for the game's data folder and the player's folder, on
// machines laid out in a temporary directory: a current folder, an
// executable in prefix/bin/ with its installed data in prefix/share/orvantis,
// and a home folder.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/game_folders.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class Layout : public TempDir {
 public:
  Layout() {
    for (const char* folder : {"here", "prefix/bin", "prefix/share/orvantis", "home"})
      fs::create_directories(path() / folder);
  }
  std::string At(const std::string& folder) const { return (path() / folder).string(); }
  void PutData(const std::string& folder) const { Write(folder + "/" + kDataMarker, "data"); }
  FolderSearch Search() const {
    FolderSearch search;
    search.current = At("here");
    search.executable = At("prefix/bin/orvantis");
    search.installed_data = "../share/orvantis";
    search.home = At("home");
    return search;
  }
  std::string PlayersOwn() const { return At("home/.local/share/orvantis"); }
};

TEST(GameFoldersTest, TheDataIsTheFirstFolderThatHoldsItAndThePlayersFilesGoToTheirOwnFolder) {
  const struct {
    const char* what;
    std::vector<std::string> data_in;  // folders given the data
    const char* read_only;              // a folder made read-only, or none
    const char* data_option;            // --data, relative to here, or none
    const char* data;                   // expected, or "" for none
    const char* player;                 // expected: "home" for the player's own
  } cases[] = {
      {"the current folder, writable: the old way", {"here", "prefix/bin", "prefix/share/orvantis"},
       nullptr, nullptr, "here", "here"},
      {"the current folder, read-only", {"here", "prefix/share/orvantis"}, "here", nullptr, "here", "home"},
      {"the executable's folder", {"prefix/bin", "prefix/share/orvantis"}, nullptr, nullptr,
       "prefix/bin", "home"},
      {"installed beside the executable", {"prefix/share/orvantis"}, nullptr, nullptr,
       "prefix/share/orvantis", "home"},
      {"--data before all others", {"here", "prefix/bin", "elsewhere"}, nullptr, "../elsewhere",
       "elsewhere", "home"},
      {"--data without the data is still the one", {"here"}, nullptr, "../prefix", "prefix", "home"},
      {"--data naming the writable current folder", {"here"}, nullptr, ".", "here", "here"},
      {"nowhere", {}, nullptr, nullptr, "", "home"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Layout m;
    fs::create_directory(m.path() / "elsewhere");
    for (const std::string& folder : c.data_in) m.PutData(folder);
    if (c.read_only) fs::permissions(m.path() / c.read_only, fs::perms::owner_read | fs::perms::owner_exec);
    FolderSearch search = m.Search();
    if (c.data_option) search.data_option = c.data_option;
    const GameFolders found = FindGameFolders(search);
    EXPECT_EQ(found.data, *c.data ? m.At(c.data) : "");
    const std::string player = std::string(c.player) == "home" ? m.PlayersOwn() : m.At(c.player);
    EXPECT_EQ(found.player, player);
    if (c.read_only) fs::permissions(m.path() / c.read_only, fs::perms::owner_all);
  }
}

// The old way takes the current folder only when it is the player's alone:
// no folder where someone else could plant a link at a player's file, and
// no install's data folder.
TEST(GameFoldersTest, TheCurrentFolderIsTheOldWayOnlyWhenItIsThePlayersAlone) {
  const struct {
    const char* what;
    mode_t mode;
    bool others_folder;  // owned by another user (made so by the superuser)
    const char* current;
    const char* player;  // expected: "home" for the player's own folder
  } cases[] = {
      {"the player's, 0755", 0755, false, "here", "here"},
      {"the player's, 0700", 0700, false, "here", "here"},
      {"its group may write it", 0775, false, "here", "home"},
      {"others may write it", 0757, false, "here", "home"},
      {"anyone may make files there, as in /tmp", 01777, false, "here", "home"},
      {"another user's", 0755, true, "here", "home"},
      {"the installed data folder beside the executable", 0755, false, "prefix/share/orvantis", "home"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.others_folder && geteuid() != 0) continue;  // only the superuser can give a folder away
    Layout m;
    m.PutData(c.current);
    ASSERT_EQ(chmod(m.At(c.current).c_str(), c.mode), 0);
    if (c.others_folder) {
      ASSERT_EQ(chown(m.At(c.current).c_str(), 65534, 65534), 0);
    }
    FolderSearch search = m.Search();
    search.current = m.At(c.current);
    const GameFolders found = FindGameFolders(search);
    EXPECT_EQ(found.data, m.At(c.current));
    EXPECT_EQ(found.player, std::string(c.player) == "home" ? m.PlayersOwn() : m.At(c.player));
  }
}

// An install into the player's own data folder (--prefix ~/.local) puts the
// data where the player's files would go: they go into a folder of their
// own there, which no install touches.
TEST(GameFoldersTest, ThePlayersFilesNeverShareTheDataFolder) {
  Layout m;
  const std::string data = m.At("home/.local/share/orvantis");
  fs::create_directories(data);
  m.Write("home/.local/share/orvantis/" + std::string(kDataMarker), "data");
  FolderSearch search = m.Search();
  search.executable = m.At("home/.local/bin/orvantis");
  GameFolders found = FindGameFolders(search);
  EXPECT_EQ(found.data, data);
  EXPECT_EQ(found.player, data + "/player");
  EXPECT_EQ(found.ReadOrder(), (std::vector<std::string>{data + "/player", data}));

  // The same with --data naming that folder, or another one: an install's
  // data in the player's folder is never read in place of the data asked for.
  search.data_option = data;
  EXPECT_EQ(FindGameFolders(search).player, data + "/player");
  m.PutData("prefix/share/orvantis");
  search.data_option = m.At("prefix/share/orvantis");
  found = FindGameFolders(search);
  EXPECT_EQ(found.ReadOrder(), (std::vector<std::string>{data + "/player", m.At("prefix/share/orvantis")}));
}

TEST(GameFoldersTest, ARelativeHomeCountsForNone) {
  const char* saved = getenv("HOME");
  const std::string before = saved ? saved : "";
  const passwd* user = getpwuid(geteuid());
  ASSERT_TRUE(user && user->pw_dir);
  setenv("HOME", "relative/home", 1);
  EXPECT_EQ(HomeFolder(), user->pw_dir);
  EXPECT_EQ(SearchOfThisProcess("", "").home, user->pw_dir);
  setenv("HOME", "/somewhere/else", 1);
  EXPECT_EQ(HomeFolder(), "/somewhere/else");
  if (saved) setenv("HOME", before.c_str(), 1);
  else unsetenv("HOME");
}

TEST(GameFoldersTest, ReadsLookInThePlayersFolderFirstAndEveryFolderSearchedWhenNoneHoldsTheData) {
  Layout m;
  m.PutData("prefix/share/orvantis");
  GameFolders found = FindGameFolders(m.Search());
  EXPECT_EQ(found.searched,
            (std::vector<std::string>{m.At("here"), m.At("prefix/bin"), m.At("prefix/share/orvantis")}));
  EXPECT_EQ(found.ReadOrder(), (std::vector<std::string>{m.PlayersOwn(), m.At("prefix/share/orvantis")}));

  fs::remove(m.path() / "prefix/share/orvantis" / kDataMarker);
  fs::create_directory(m.path() / "prefix/bin" / kDataMarker);  // a folder of that name holds nothing
  found = FindGameFolders(m.Search());
  EXPECT_EQ(found.data, "");
  EXPECT_EQ(found.ReadOrder(), (std::vector<std::string>{m.PlayersOwn(), m.At("here"), m.At("prefix/bin"),
                                                         m.At("prefix/share/orvantis")}));

  // Started in its own folder (cd build/game && ./orvantis): each folder once.
  m.PutData("here");
  FolderSearch search = m.Search();
  search.executable = m.At("here/orvantis");
  found = FindGameFolders(search);
  EXPECT_EQ(found.searched, (std::vector<std::string>{m.At("here"), m.At("share/orvantis")}));
  EXPECT_EQ(found.ReadOrder(), std::vector<std::string>{m.At("here")});
}

TEST(GameFoldersTest, ThePlayersFolderFollowsXdgDataHomeThenHome) {
  EXPECT_EQ(PlayerFolderOf("/data/me", "/home/me"), "/data/me/orvantis");
  EXPECT_EQ(PlayerFolderOf("/data/me/", "/home/me"), "/data/me/orvantis");
  EXPECT_EQ(PlayerFolderOf("", "/home/me"), "/home/me/.local/share/orvantis");
  EXPECT_EQ(PlayerFolderOf("relative/is/ignored", "/home/me"), "/home/me/.local/share/orvantis");
  EXPECT_EQ(PlayerFolderOf("", ""), "");

  // A relative home counts for none: it would put the player's files
  // under whatever folder the game starts in.
  EXPECT_EQ(PlayerFolderOf("", "relative/home"), "");
  EXPECT_EQ(PlayerFolderOf("relative/data", "relative/home"), "");

  // With no home known at all, the player's files go beside the data, in
  // a folder of their own.
  Layout m;
  m.PutData("prefix/share/orvantis");
  FolderSearch search = m.Search();
  search.home.clear();
  EXPECT_EQ(FindGameFolders(search).player, m.At("prefix/share/orvantis/player"));
  search.xdg_data_home = m.At("xdg");
  EXPECT_EQ(FindGameFolders(search).player, m.At("xdg/orvantis"));
}

TEST(GameFoldersTest, MakeFoldersMakesTheMissingOnesForThisUserAlone) {
  Layout m;
  const std::string deep = m.At("home/.local/share/orvantis");
  ASSERT_TRUE(MakeFolders(deep));
  EXPECT_TRUE(fs::is_directory(deep));
  for (const char* made : {"home/.local", "home/.local/share", "home/.local/share/orvantis"}) {
    struct stat info;
    ASSERT_EQ(::stat(m.At(made).c_str(), &info), 0) << made;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }
  EXPECT_TRUE(MakeFolders(deep));  // already there
  m.Write("home/a-file", "");
  EXPECT_FALSE(MakeFolders(m.At("home/a-file")));
  EXPECT_FALSE(MakeFolders(m.At("home/a-file/below")));
}

TEST(GameFoldersTest, AFolderWithoutWritePermissionIsReadOnlyForEveryone) {
  Layout m;
  EXPECT_TRUE(WritableFolder(m.At("here")));
  fs::permissions(m.path() / "here", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(WritableFolder(m.At("here")));
  fs::permissions(m.path() / "here", fs::perms::owner_all);
  EXPECT_FALSE(WritableFolder(m.At("missing")));
  m.Write("a-file", "");
  EXPECT_FALSE(WritableFolder(m.At("a-file")));
}

}  // namespace
}  // namespace orv
