// `orvantis --submit FILE --name NAME --server URL` through the real
// binary, against the real server of the build on a free loopback port,
// verifying with the real game: a run taken (and the same one sent again),
// one refused for a changed data file, a name refused, the server down, a
// server that never answers (the settings file's timeout), no libcurl to
// send with; each with its words and its exit status; the server of the
// command line or else of the settings file.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "app/submit.h"
#include "tests/server/server_process.h"
#include "tests/server/tools/recorded_runs.h"
#include "tests/support/game_command.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// A listening socket on a free loopback port that takes connections into
// its backlog and never answers them (a server that hangs); or, closed,
// a port where nothing listens.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("no loopback listener");
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { Close(); }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class SubmitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!GameGivesVerdicts()) GTEST_SKIP() << "the game of this build gives no verdicts (--verdict)";
    server_ = std::make_unique<ServerProcess>(
        std::vector<std::string>{"--state", state_.path().string(), "--game", GameBinary().string()});
    address_ = "http://127.0.0.1:" + std::to_string(server_->port());
  }

  // The recording `bytes` in a file of its own.
  std::string Keep(const std::string& bytes, const std::string& name = "run.rec") {
    runs_.Write(name, bytes);
    return (runs_.path() / name).string();
  }

  void WriteSettings(const std::string& text) {
    fs::create_directories(home_.path() / ".config/orvantis");
    home_.Write(".config/orvantis/orvantis.ini", text);
  }

  GameCommand Submit(const std::string& file, const std::string& name, const std::string& server) {
    return RunGameCommand({"--submit", file, "--name", name, "--server", server}, home_.path());
  }

  TempDir state_, runs_, home_;
  std::unique_ptr<ServerProcess> server_;
  std::string address_;
};

TEST_F(SubmitTest, ARunTakenGivesItsGamesItsRankAndWhereToWatchItAndOnlyOnce) {
  const std::string file = Keep(RecordScriptedRun(ScriptedRun{}));
  const GameCommand sent = Submit(file, "ACE", address_);
  EXPECT_EQ(sent.status, kSubmitTaken) << sent.err;
  EXPECT_EQ(sent.err, "");
  const std::regex taken(
      "The run is verified and in the world hall of fame as run 1, by ACE\\.\n"
      "Its games, as the server's replay of it went:\n"
      "  1\\. 0 points at level 1, 0 enemies destroyed, 0 bombs, [0-9]+\\.[0-9] s, entered in the hall of fame as ACE\n"
      "Its best game, 0 points at level 1, stands at rank 1 of the world table\\.\n"
      "Watch it at http://127\\.0\\.0\\.1:" + std::to_string(server_->port()) + "/play/\\?watch=1\n");
  EXPECT_TRUE(std::regex_match(sent.out, taken)) << sent.out;
  const httplib::Result run = server_->Client()->Get("/api/v1/runs/1");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->status, 200);
  EXPECT_EQ(nlohmann::json::parse(run->body).at("name"), "ACE");

  // The same run again, under another name: the first one's entry.
  const GameCommand again = Submit(file, "Someone else", address_ + "/");
  EXPECT_EQ(again.status, kSubmitTaken) << again.err;
  EXPECT_TRUE(again.out.starts_with("This run was sent before: it is run 1, by ACE.\n")) << again.out;
  EXPECT_NE(again.out.find("stands at rank 1 of the world table"), std::string::npos) << again.out;
}

TEST_F(SubmitTest, TheServersRefusalsAreToldWithTheirReasons) {
  struct Case {
    const char* what;
    std::string recording, name;
    std::string says;  // after "orvantis: the server refused the run: "
  };
  const Case cases[] = {
      {"a changed data file",
       RecordScriptedRun(ScriptedRun{}, [](const fs::path& folder) { ChangeAByte(folder / "ships.ary"); }), "ACE",
       "the run read a ships.ary that is not the one this build ships"},
      {"a name the game's name entry cannot type", RecordScriptedRun(ScriptedRun{}), "A\tB", "name"},
      {"a name too long", RecordScriptedRun(ScriptedRun{}), std::string(21, 'X'), "name"},
      {"no recording", "Hello, world\n", "ACE", "this is not a recording of a run of Orvantis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GameCommand sent = Submit(Keep(c.recording), c.name, address_);
    EXPECT_EQ(sent.status, kSubmitRefused);
    EXPECT_EQ(sent.out, "");
    const std::string start = "orvantis: the server refused the run: ";
    EXPECT_TRUE(sent.err.starts_with(start)) << sent.err;
    EXPECT_NE(sent.err.find(c.says, start.size()), std::string::npos) << sent.err;
    EXPECT_TRUE(sent.err.ends_with("\n") && sent.err.find('\n') == sent.err.size() - 1) << sent.err;
  }
  const nlohmann::json table = nlohmann::json::parse(server_->Client()->Get("/api/v1/table")->body);
  EXPECT_EQ(table.dump().find("\"id\""), std::string::npos) << table.dump();
}

TEST_F(SubmitTest, WithoutAServerThatAnswersTheRunIsNotSentAndItSaysWhyWhereverTheServerIsNamed) {
  const std::string file = Keep(RecordScriptedRun(ScriptedRun{}));
  SilentListener down;
  const int down_port = down.port();
  down.Close();
  const GameCommand refused = Submit(file, "ACE", "http://127.0.0.1:" + std::to_string(down_port));
  EXPECT_EQ(refused.status, kSubmitNoAnswer);
  EXPECT_EQ(refused.err, "orvantis: the run was not sent: nothing answers at 127.0.0.1:" +
                             std::to_string(down_port) +
                             ": the server is not running there, or the address is wrong\n");


  // A web server that is no world hall of fame: its answer is not taken
  // for one.
  const GameCommand elsewhere = Submit(file, "ACE", address_ + "/play/");
  EXPECT_EQ(elsewhere.status, kSubmitNoAnswer);
  EXPECT_TRUE(elsewhere.err.starts_with("orvantis: " + address_ + "/play/ gave no answer of a world hall of fame (status "))
      << elsewhere.err;

  // A server that takes the connection and never answers: the wait ends
  // at the settings file's timeout. The settings' server is taken when the
  // command line names none, and the command line's over it.
  SilentListener hanging;
  const std::string hanging_address = "http://127.0.0.1:" + std::to_string(hanging.port());
  WriteSettings("[online]\nserver = " + hanging_address + "\ntimeout = 2\n");
  const GameCommand slow = RunGameCommand({"--submit", file, "--name", "ACE"}, home_.path());
  EXPECT_EQ(slow.status, kSubmitNoAnswer);
  EXPECT_EQ(slow.err, "orvantis: the run was not sent: the server 127.0.0.1:" + std::to_string(hanging.port()) +
                          " did not answer within 2 s\n");
  const GameCommand over = Submit(file, "ACE", address_);
  EXPECT_EQ(over.status, kSubmitTaken) << over.err;
  WriteSettings("[online]\nserver = " + address_ + "\n");
  const GameCommand from_settings = RunGameCommand({"--submit", file, "--name", "ACE"}, home_.path());
  EXPECT_EQ(from_settings.status, kSubmitTaken) << from_settings.err;
  EXPECT_TRUE(from_settings.out.starts_with("This run was sent before: it is run 1, by ACE.\n")) << from_settings.out;
  // A broken settings file is told, and its server is none.
  WriteSettings("[online]\nserver = hall\n");
  const GameCommand broken = RunGameCommand({"--submit", file, "--name", "ACE"}, home_.path());
  EXPECT_EQ(broken.status, kSubmitNotSent);
  EXPECT_TRUE(broken.err.starts_with("orvantis: " + (home_.path() / ".config/orvantis/orvantis.ini").string() +
                                     ": line 2: \"hall\" is no server's address"))
      << broken.err;
  fs::remove(home_.path() / ".config/orvantis/orvantis.ini");

  const GameCommand nowhere = RunGameCommand({"--submit", file, "--name", "ACE"}, home_.path());
  EXPECT_EQ(nowhere.status, kSubmitNotSent);
  EXPECT_EQ(nowhere.err,
            "orvantis: no server of the world hall of fame is known: give its address with --server URL, or "
            "put it in the settings file as [online] server = URL\n");
  const GameCommand missing = Submit((runs_.path() / "missing.rec").string(), "ACE", address_);
  EXPECT_EQ(missing.status, kSubmitNotSent);
  EXPECT_EQ(missing.err,
            "orvantis: " + (runs_.path() / "missing.rec").string() + ": cannot be read (it is missing or no regular file)\n");
  EXPECT_EQ(server_->Client()->Get("/api/v1/runs/2")->status, 404);
}

// The game loads libcurl only to send a run: where it cannot be loaded
// (here a folder first on the loader's path that holds a libcurl.so.4 that
// is no library), the game still starts, and --submit says what it needs
// instead of sending.
TEST_F(SubmitTest, WithoutLibcurlTheGameStartsAndASubmissionSaysWhatItNeeds) {
  const std::string file = Keep(RecordScriptedRun(ScriptedRun{}));
  TempDir libraries;
  libraries.Write("libcurl.so.4", "no library\n");
  const std::vector<std::string> no_curl = {"LD_LIBRARY_PATH=" + libraries.path().string()};

  const GameCommand version = RunGameCommand({"--version"}, home_.path(), no_curl);
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_TRUE(version.out.starts_with("orvantis ")) << version.out;

  const GameCommand sent =
      RunGameCommand({"--submit", file, "--name", "ACE", "--server", address_}, home_.path(), no_curl);
  EXPECT_EQ(sent.status, kSubmitNotSent);
  EXPECT_EQ(sent.out, "");
  const std::string says =
      "orvantis: the run was not sent: sending runs needs libcurl (package libcurl4), and it cannot be "
      "loaded here (" + (libraries.path() / "libcurl.so.4").string();
  EXPECT_TRUE(sent.err.starts_with(says)) << sent.err;
  EXPECT_TRUE(sent.err.ends_with(")\n") && sent.err.find('\n') == sent.err.size() - 1) << sent.err;
  EXPECT_EQ(server_->Client()->Get("/api/v1/runs/1")->status, 404);
}

}  // namespace
}  // namespace orv
