// The search for the game's data folder and the player's folder, on
// machines laid out in a temporary directory: a current folder, an
// executable in prefix/bin/ with its installed data in prefix/share/orvantis,
// and a home folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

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

  // With no home known at all, the player's files stay beside the data.
  Layout m;
  m.PutData("prefix/share/orvantis");
  FolderSearch search = m.Search();
  search.home.clear();
  EXPECT_EQ(FindGameFolders(search).player, m.At("prefix/share/orvantis"));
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
