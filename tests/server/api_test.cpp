// The world hall of fame spoken to over real HTTP: the server of the build
// on a free loopback port, verifying with the game of the build, runs
// played by script on the headless host and recorded. Every case runs
// once on SQLite and once on a PostgreSQL that the test starts itself.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "tests/server/server_process.h"
#include "tests/server/test_postgres.h"
#include "tests/server/tools/recorded_runs.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using nlohmann::json;

// Starts the built server as a process, sends it recordings of scripted runs over HTTP and checks
// answers, table and stored data. The WorldHallOfFameTest cases run for each Backend; their
// fixture collects the command line in SetUp and starts the server from it, so a test can start it
// again on the same state. The ServerConnectionTest cases bring up servers of their own with
// special limits and mostly speak raw sockets, to control timing, headers and source address.
// Submissions are counted by client address, so tests that send many give the senders different
// 127.x addresses.
enum class Backend { SQLite, PostgreSQL };

// What the server says when the game's replay did not give a verdict.
constexpr const char* kNotVerified = "could not be verified";

// The first line's format number made one less: a recording of an older
// build.
std::string OlderVersion(std::string recording) {
  // The text must have a newline with a number right before it. The loop walks back over the
  // digits, so a first line ending in 12 comes out ending in 11 and the rest of the recording
  // stays as it was, which leaves the version as the one reason to refuse it.
  const size_t end = recording.find('\n');
  size_t digit = end;
  while (digit > 0 && std::isdigit(static_cast<unsigned char>(recording[digit - 1]))) --digit;
  const int version = std::stoi(recording.substr(digit, end - digit));
  recording.replace(digit, end - digit, std::to_string(version - 1));
  return recording;
}

// The recording without its end line: a run cut short.
std::string CutShort(const std::string& recording) {
  // Keeps the newline before the end line, so what remains is made of whole lines and is wrong in
  // nothing but its missing end. Without an end line rfind gives npos, npos + 1 wraps to 0 and the
  // result is empty.
  const size_t last = recording.rfind("\nend ");
  return recording.substr(0, last + 1);
}

// Escapes every byte that is not a letter or digit, which is more than a URL asks for but right
// for any name: a blank becomes %20 and "<" becomes %3C. UTF-8 goes byte by byte, so the two bytes
// C3 85 become %C3%85.
std::string Percent(const std::string& text) {
  std::string out;
  static const char kHex[] = "0123456789ABCDEF";
  // The byte has to be unsigned: isalnum is undefined for negative values other than EOF, and a
  // negative c >> 4 would index in front of the digits.
  for (unsigned char c : text) {
    if (std::isalnum(c)) out += static_cast<char>(c);
    else out.append(1, '%').append(1, kHex[c >> 4]).append(1, kHex[c & 15]);
  }
  return out;
}

// Gives each case a server with an empty store, and helpers that speak to its interface. The test
// parameter decides whether --database is added to the command line; without it the server keeps
// its data on SQLite.
class WorldHallOfFameTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    // Without verdicts from the game no submission could be accepted, so such a build skips these
    // cases instead of failing them.
    if (!GameGivesVerdicts()) GTEST_SKIP() << "the game of this build gives no verdicts (--verdict)";
    arguments_ = {"--state", state_.path().string(), "--game", GameBinary().string()};
    if (GetParam() == Backend::PostgreSQL) {
      std::string why;
      TestPostgres* postgres = TestPostgres::Get(why);
      if (!postgres) GTEST_SKIP() << "no PostgreSQL: " << why;
      // A new database for this one case, so that table totals start at 0 here as they do with a
      // new state folder.
      const std::string url = postgres->NewDatabase();
      ASSERT_FALSE(url.empty());
      arguments_.insert(arguments_.end(), {"--database", url});
    }
    Start();
  }

  // Also used to restart after a kill. The new process is created before the old object is
  // destroyed, so the old server must have ended by then.
  void Start() { server_ = std::make_unique<ServerProcess>(arguments_); }

  // The name goes through Percent, so tests can pass it as the player would type it. The result is
  // empty when no answer came, which callers check before they read it where that can be expected.
  httplib::Result Post(const std::string& name, const std::string& body) {
    return server_->Client()->Post(("/api/v1/runs?name=" + Percent(name)).c_str(), body,
                                   "application/octet-stream");
  }
  // Checks the status and the JSON content type of error answers as well as good ones, so a call
  // with 404 or 400 is a full test in one line. Without an answer it returns a null value and the
  // failure is already recorded.
  json Get(const std::string& path, int expected_status = 200) {
    auto answer = server_->Client()->Get(path.c_str());
    EXPECT_TRUE(answer) << path;
    if (!answer) return json();
    EXPECT_EQ(answer->status, expected_status) << path << ": " << answer->body;
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json") << path;
    return json::parse(answer->body);
  }
  json Table() { return Get("/api/v1/table"); }
  std::string Page() { return server_->Client()->Get("/")->body; }

  // A scripted run of its own for each `seed`: the game ended at another time.
  static std::string NamedRun(int seed, const std::string& name = "ACE") {
    // The seed sets when Esc ends the game: 0 gives 3000 ms, 5 gives 4250 ms, 27 gives 9750 ms.
    // Different seeds matter because a recording the server already knows gets the first answer
    // again and makes no new entry. The name is the one typed inside the game, not the one sent
    // with the submission.
    ScriptedRun run;
    run.name = name;
    run.esc_after_ms = 3000 + 250 * seed;
    return RecordScriptedRun(run);
  }

  // Declared before server_ and so destroyed after it: the server is gone before the folder it
  // writes to is removed.
  TempDir state_;
  std::vector<std::string> arguments_;
  std::unique_ptr<ServerProcess> server_;
};

TEST_P(WorldHallOfFameTest, ARunIsVerifiedRankedAndItsRecordingReadBackByteForByte) {
  ScriptedRun aimed;
  aimed.aimed = true;
  int score = 0;
  const std::string scoring = RecordScriptedRun(aimed, {}, &score);
  // The ranking below needs a run that beats a score of 0; without points the two runs would tie
  // and rank 1 would prove nothing.
  ASSERT_GT(score, 0);
  const std::string named = NamedRun(0, "Tester");

  auto first = Post("Pilot", scoring);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->status, 201) << first->body;
  const json run = json::parse(first->body);
  const int64_t id = run["id"];
  EXPECT_EQ(run["name"], "Pilot");
  EXPECT_EQ(run["status"], "verified");
  ASSERT_EQ(run["games"].size(), 1u);
  EXPECT_EQ(run["games"][0]["score"], score);
  EXPECT_GE(run["games"][0]["level"].get<int>(), 1);
  EXPECT_GT(run["games"][0]["seconds"].get<double>(), 5.0);
  EXPECT_EQ(run["best"]["score"], score);
  EXPECT_EQ(run["rank"], 1);
  // The link carries the id that the store gave out, so it is built from the answer and not from a
  // fixed number.
  EXPECT_EQ(run["url"], "/play/?watch=" + std::to_string(id));
  EXPECT_EQ(first->get_header_value("X-Content-Type-Options"), "nosniff");

  // The one of score 0, with the name typed into the local hall of fame.
  auto second = Post("Second", named);
  ASSERT_EQ(second->status, 201) << second->body;
  const json other = json::parse(second->body);
  EXPECT_EQ(other["rank"], 2);
  // Two names are at work here: "Second" came with the submission and labels the entry, while
  // "Tester" was typed in the game and is read out of the replay.
  EXPECT_EQ(other["games"][0]["score"], 0);
  EXPECT_EQ(other["games"][0]["name"], "Tester");

  // Compares the whole object with the answer to the submission, rank included. The rank is still
  // 1 because the run sent in between scored less.
  EXPECT_EQ(Get("/api/v1/runs/" + std::to_string(id)), run);
  auto recording = server_->Client()->Get(("/api/v1/runs/" + std::to_string(id) + "/recording").c_str());
  ASSERT_EQ(recording->status, 200);
  // Compared inside EXPECT_TRUE so that a difference does not print two whole recordings.
  EXPECT_TRUE(recording->body == scoring) << "the recording read back differs from the one sent";

  const json table = Table();
  EXPECT_EQ(table["total"], 2);
  ASSERT_EQ(table["entries"].size(), 2u);
  EXPECT_EQ(table["entries"][0]["id"], id);
  EXPECT_EQ(table["entries"][0]["score"], score);
  EXPECT_EQ(table["entries"][1]["name"], "Second");
  EXPECT_EQ(table["entries"][1]["rank"], 2);
  // Skips one entry and takes one. The rank must still be 2, counted over the whole table and not
  // from the start of the page.
  const json page2 = Get("/api/v1/table?offset=1&limit=1");
  ASSERT_EQ(page2["entries"].size(), 1u);
  EXPECT_EQ(page2["entries"][0]["rank"], 2);
  EXPECT_EQ(page2["entries"][0]["name"], "Second");
  // A limit or offset out of range is refused, not quietly brought into range.
  Get("/api/v1/table?limit=101", 400);
  Get("/api/v1/table?offset=-1", 400);
  Get("/api/v1/runs/" + std::to_string(id + 100), 404);
}

TEST_P(WorldHallOfFameTest, RefusedRunsGetTheirAnswerAndNothingIsStored) {
  const std::string run = NamedRun(1);
  // The callback gets a folder with the game's data files and alters ships.ary before the run is
  // recorded. The recording itself is well formed, so it takes a comparison of the data to refuse
  // it.
  const std::string changed = RecordScriptedRun(ScriptedRun{}, [](const std::filesystem::path& dir) {
    ChangeAByte(dir / "ships.ary");
  });
  // A fixed seed makes the same 5000 bytes in every run of the test, so a failure can be repeated.
  std::mt19937 random(19);
  std::string noise(5000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  struct Case {
    const char* what;
    std::string body;
    // 422 means that the run was judged and turned down, with the reason under "refused". The
    // empty body gets 400 with "error", as there is nothing to judge.
    int status;
  };
  const Case cases[] = {
      {"a run that read a changed ships.ary", changed, 422},
      {"a run cut short", CutShort(run), 422},
      {"a run of an older version", OlderVersion(run), 422},
      {"a recording's first line and nothing else", run.substr(0, run.find('\n') + 1), 422},
      {"a recording with junk after its first line", run.substr(0, run.find('\n') + 1) + noise, 422},
      {"junk bytes", noise, 422},
      {"an empty body", "", 400},
  };
  std::set<std::string> reasons;
  for (const Case& c : cases) {
    auto answer = Post("ACE", c.body);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what << ": " << answer->body;
    const json said = json::parse(answer->body);
    if (c.status == 422) {
      const std::string reason = said.value("refused", "");
      EXPECT_FALSE(reason.empty()) << c.what;
      // A replay that could not give a verdict must not pass for a refusal, or this test would
      // succeed with a game that does not work at all.
      EXPECT_EQ(reason.find(kNotVerified), std::string::npos) << c.what << ": the game gave no verdict";
      reasons.insert(reason);
    } else {
      EXPECT_FALSE(said.value("error", "").empty()) << c.what;
    }
  }
  // The changed file, the cut, the version and the junk are told apart.
  EXPECT_GE(reasons.size(), 4u);
  EXPECT_EQ(Table()["total"], 0);
  Get("/api/v1/runs/1", 404);
  EXPECT_NE(Page().find("No run has been sent yet"), std::string::npos);
}

// The first sending gets 201 and the repeats 200. The answer is the same even when the repeat
// comes under another name, so the entry keeps the name it was first given and nobody can take
// over a run by sending it again.
TEST_P(WorldHallOfFameTest, TheSameRecordingSentAgainGetsTheFirstAnswerAndNoSecondEntry) {
  const std::string run = NamedRun(2);
  auto first = Post("First", run);
  ASSERT_EQ(first->status, 201) << first->body;
  for (const char* name : {"First", "Another"}) {
    auto again = Post(name, run);
    ASSERT_EQ(again->status, 200) << again->body;
    EXPECT_EQ(json::parse(again->body), json::parse(first->body)) << name;
  }
  EXPECT_EQ(Table()["total"], 1);
}

TEST_P(WorldHallOfFameTest, NamesTheNameEntryCannotTypeAreRefusedAndTheOthersEscapedOnThePage) {
  struct Bad {
    const char* what;
    // Put into the address as it stands and not through Percent, which would escape the percent
    // signs and so turn the broken and overlong forms into ordinary text. C0 A0, for one, decodes
    // to 20 hex, a blank, but in two bytes where UTF-8 allows one.
    std::string query;
  };
  const Bad bad[] = {
      {"no name", ""},
      {"an empty name", "?name="},
      {"21 characters", "?name=" + std::string(21, 'A')},
      {"a control character", "?name=A%01B"},
      {"not UTF-8", "?name=%FF%FE"},
      {"an overlong form of a blank", "?name=%C0%A0"},
      {"a smiling face (code 1)", "?name=%E2%98%BA"},
      {"a box-drawing character (code 205)", "?name=%E2%95%90"},
      {"a character outside code page 437", "?name=%E2%82%AC"},
      {"two names", "?name=A&name=B"},
      {"a broken escape", "?name=%G1"},
  };
  // One good recording serves for all the bad names, so the name alone can be the reason for a
  // 400. The total of 0 afterwards shows that none of them was stored.
  const std::string run = NamedRun(3);
  for (const Bad& b : bad) {
    auto answer = server_->Client()->Post(("/api/v1/runs" + b.query).c_str(), run, "application/octet-stream");
    ASSERT_TRUE(answer) << b.what;
    EXPECT_EQ(answer->status, 400) << b.what << ": " << answer->body;
    EXPECT_FALSE(json::parse(answer->body).value("error", "").empty()) << b.what;
  }
  EXPECT_EQ(Table()["total"], 0);

  // Names that the game can type, HTML's own characters among them.
  const std::vector<std::string> names = {"<script>", "\"'&", "\xC3\x85ke \xC3\x91o\xC3\xB1o",
                                          std::string(20, 'Z')};
  for (size_t i = 0; i < names.size(); ++i) {
    // Seeds 10 to 13 make four different recordings; the same one would return the first entry and
    // its name. The last name has 20 characters, the longest that passes, against the 21 refused
    // above.
    auto answer = Post(names[i], NamedRun(10 + static_cast<int>(i)));
    ASSERT_EQ(answer->status, 201) << names[i] << ": " << answer->body;
    EXPECT_EQ(json::parse(answer->body)["name"], names[i]);
  }
  const std::string page = Page();
  // Holds for the whole page, so the page may not have a plain script tag of its own either. The
  // lines below check that the names are there in escaped form and were not just dropped.
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos);
  EXPECT_NE(page.find("&quot;&#39;&amp;"), std::string::npos);
  EXPECT_NE(page.find("\xC3\x85ke \xC3\x91o\xC3\xB1o"), std::string::npos);
  const json table = Table();
  ASSERT_EQ(table["entries"].size(), names.size());
  // The entries are expected in the order in which they were sent, which holds as long as no later
  // run scores higher and a tie goes to the earlier one.
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(table["entries"][i]["name"], names[i]);
}

TEST_P(WorldHallOfFameTest, ABodyAboveTheLimitIsRefusedBeforeItIsSent) {
  // Only the head goes: the answer must come without the body.
  const std::string head = "POST /api/v1/runs?name=ACE HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                           std::to_string((4 << 20) + 1) + "\r\n\r\n";
  // The announced length is 4 MiB plus one byte, 4194305. A server that waited for the body would
  // give no answer within the 5 seconds, so the 413 shows that the length alone decided.
  RawAnswer answer = RawRequest(server_->port(), head, "127.0.0.1", std::chrono::seconds(5));
  EXPECT_EQ(answer.status, 413) << answer.head;
  EXPECT_TRUE(answer.closed);
  EXPECT_FALSE(json::parse(answer.body).value("error", "").empty());

  // Sent in chunks, without a length: refused before any is read.
  std::string chunked = "POST /api/v1/runs?name=ACE HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";
  // A block is 65536 bytes, which is 10000 in hexadecimal, the chunk size written before it.
  // Seventy of them make 4587520 bytes, more than the 4194304 allowed. A block of another size
  // needs another number in the chunk line.
  const std::string block(1 << 16, 'x');
  for (int i = 0; i < 70; ++i) chunked.append("10000\r\n").append(block).append("\r\n");
  chunked.append("0\r\n\r\n");
  answer = RawRequest(server_->port(), chunked, "127.0.0.1", std::chrono::seconds(5));
  // 411 asks for a length. The connection must also be closed, because the chunks still on their
  // way would otherwise be read as the next request.
  EXPECT_EQ(answer.status, 411) << answer.head;
  EXPECT_TRUE(answer.closed);
  EXPECT_EQ(Table()["total"], 0);
}

TEST_P(WorldHallOfFameTest, AFloodFromOneAddressIsToldWhenToComeBackAndOthersGoOn) {
  // Bodies that are no recordings cost no verdict, but count all the same.
  int refused = 0, limited = 0;
  // Ten submissions from one address: the first six are judged and get 422, the last four get 429,
  // so an address has six at a time. The header and the JSON both say how long to wait.
  for (int i = 0; i < 10; ++i) {
    RawAnswer answer = RawRequest(server_->port(), PostRequest("/api/v1/runs?name=ACE", "not a run"), "127.0.0.7");
    if (answer.status == 422) ++refused;
    if (answer.status == 429) {
      ++limited;
      EXPECT_NE(answer.head.find("Retry-After: "), std::string::npos);
      EXPECT_GE(json::parse(answer.body)["retry_after"].get<int>(), 1);
    }
  }
  EXPECT_EQ(refused, 6);
  EXPECT_EQ(limited, 4);
  // A real run from the flooding address waits; from another it goes.
  const std::string run = NamedRun(4);
  // A good run gets no better treatment from the address that used up its share. The same
  // recording then gets 201 from another address; had the 429 stored it, the answer would be 200
  // as for a repeat.
  EXPECT_EQ(RawRequest(server_->port(), PostRequest("/api/v1/runs?name=ACE", run), "127.0.0.7").status, 429);
  EXPECT_EQ(Table()["total"], 0);
  EXPECT_EQ(RawRequest(server_->port(), PostRequest("/api/v1/runs?name=ACE", run), "127.0.0.8").status, 201);
  EXPECT_EQ(Table()["total"], 1);
}

TEST_P(WorldHallOfFameTest, OnlyTheInterfacesMethodsAreAnsweredAndEveryErrorIsJson) {
  struct Case {
    const char* method;
    const char* path;
    int status;
  };
  // A path that exists answers a wrong method with 405, and an unknown path gets 404 whatever is
  // asked. /api/v1/runs takes POST, so even GET is a wrong method there, and /play/ is unknown
  // because this server was started without --site.
  const Case cases[] = {
      {"PUT", "/api/v1/runs", 405},        {"DELETE", "/api/v1/runs/1", 405},
      {"PATCH", "/api/v1/table", 405},     {"GET", "/api/v1/runs", 405},
      {"POST", "/api/v1/table", 405},      {"DELETE", "/", 405},
      {"OPTIONS", "/api/v1/runs", 405},    {"TRACE", "/", 405},
      {"GET", "/admin", 404},              {"GET", "/api/v1/runs/1/remove", 404},
      {"GET", "/api/v2/table", 404},       {"GET", "/play/", 404},
  };
  for (const Case& c : cases) {
    // Written out by hand so that unusual methods such as TRACE go through unchanged. Connection:
    // close lets the reader take the end of the connection as the end of the answer.
    const std::string request = std::string(c.method) + " " + c.path +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    RawAnswer answer = RawRequest(server_->port(), request);
    EXPECT_EQ(answer.status, c.status) << c.method << " " << c.path;
    EXPECT_NE(answer.head.find("Content-Type: application/json"), std::string::npos) << c.method << " " << c.path;
    EXPECT_FALSE(json::parse(answer.body).value("error", "").empty()) << c.method << " " << c.path;
    if (c.status == 405) {
      // HTTP requires that a 405 names the methods that would work.
      EXPECT_NE(answer.head.find("Allow: "), std::string::npos) << c.method << " " << c.path;
    }
  }
  auto page = server_->Client()->Get("/");
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
  EXPECT_NE(page->body.find("name=\"viewport\""), std::string::npos);
}

TEST_P(WorldHallOfFameTest, ARunIsRemovedOnlyByTheCommandOnTheServersMachine) {
  const std::string run = NamedRun(5);
  auto sent = Post("Gone", run);
  ASSERT_EQ(sent->status, 201) << sent->body;
  const std::string id = std::to_string(json::parse(sent->body)["id"].get<int64_t>());

  // The command must find the same store as the running server, so --state and --database are
  // copied from the server's own arguments with their values. The loop looks at neighbouring pairs
  // and passes over the rest, such as --game.
  std::vector<std::string> args = {ServerBinary().string(), "remove", id};
  for (size_t i = 0; i + 1 < arguments_.size(); ++i)
    if (arguments_[i] == "--state" || arguments_[i] == "--database") args.insert(args.end(), {arguments_[i], arguments_[i + 1]});
  // The arguments are put in single quotes for the shell, which keeps characters of a database
  // address from being interpreted; an argument must not contain a single quote itself.
  std::string command;
  for (const std::string& a : args) command.append("'").append(a).append("' ");
  EXPECT_EQ(std::system((command + ">/dev/null").c_str()), 0) << command;
  // The server was running all the while, so it has to look in the store again and not answer from
  // something it kept in memory.
  Get("/api/v1/runs/" + id, 404);
  EXPECT_EQ(server_->Client()->Get(("/api/v1/runs/" + id + "/recording").c_str())->status, 404);
  EXPECT_EQ(Table()["total"], 0);
  // An id that is no longer there must end in a failure status, so that a script can tell a
  // removal from a mistyped number.
  EXPECT_NE(std::system((command + ">/dev/null 2>&1").c_str()), 0) << "a second removal of " << id;
}

TEST_P(WorldHallOfFameTest, AServerKilledDuringSubmissionsKeepsEveryRunWholeAfterItsRestart) {
  std::vector<std::string> runs;
  // Eight different recordings with seeds 20 to 27: two are stored before the kill and six are on
  // their way during it.
  for (int i = 0; i < 8; ++i) runs.push_back(NamedRun(20 + i, "R" + std::to_string(i)));
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Post("Before", runs[i])->status, 201);
  const json before = Table();

  // Six more at once from addresses of their own; the server is killed as
  // soon as the first of them is stored.
  std::vector<std::thread> senders;
  // 0 stands for a sender without an answer so far. The waiting thread below tells unfinished
  // senders from finished ones by it.
  std::vector<int> statuses(6, 0);
  std::mutex mutex;
  std::condition_variable stored;
  for (int i = 0; i < 6; ++i)
    senders.emplace_back([&, i] {
      const int status = RawRequest(server_->port(), PostRequest("/api/v1/runs?name=During", runs[2 + i]),
                                    "127.0.1." + std::to_string(i + 1)).status;
      std::lock_guard lock(mutex);
      statuses[i] = status;
      stored.notify_all();
    });
  {
    std::unique_lock lock(mutex);
    // Waits for the first 201, or until no status is 0 any more. The second half ends the wait
    // when all six were answered but none was accepted; the check for at least one acknowledged
    // run then reports it.
    stored.wait(lock, [&] { return std::count(statuses.begin(), statuses.end(), 201) > 0 ||
                                   std::count(statuses.begin(), statuses.end(), 0) == 0; });
  }
  // SIGKILL gives the server no chance to tidy up, so whatever the store holds now is what it had
  // written by itself. The exit is reported as 128 plus the signal number, 137 here.
  server_->Kill(SIGKILL);
  EXPECT_EQ(server_->Wait(), 128 + SIGKILL);
  // After the joins no thread writes to statuses any more, so it is read below without the lock.
  for (std::thread& t : senders) t.join();

  Start();
  const json after = Table();
  // What was there before is there still, in the same places.
  for (size_t i = 0; i < before["entries"].size(); ++i) EXPECT_EQ(after["entries"][i], before["entries"][i]);
  // Every run acknowledged is stored, and every stored run is whole.
  const int acknowledged = static_cast<int>(std::count(statuses.begin(), statuses.end(), 201));
  EXPECT_GE(acknowledged, 1);
  // At least, and not exactly: the server can have stored a run and been killed before its answer
  // went out. With 2 from before and 3 acknowledged the total may be anything from 5 to 8.
  EXPECT_GE(after["total"].get<int>(), 2 + acknowledged);
  for (const json& entry : after["entries"]) {
    const std::string id = std::to_string(entry["id"].get<int64_t>());
    const json run = Get("/api/v1/runs/" + id);
    EXPECT_EQ(run["games"].size(), 1u) << id;
    auto recording = server_->Client()->Get(("/api/v1/runs/" + id + "/recording").c_str());
    ASSERT_EQ(recording->status, 200) << id;
    // The stored bytes are compared with all eight recordings, so a run cut off in the middle of
    // writing would match none of them.
    EXPECT_TRUE(std::find(runs.begin(), runs.end(), recording->body) != runs.end()) << "run " << id << " is not one sent";
  }
  // The verdicts that were under way left nothing behind.
  const std::filesystem::path scratch = state_.path() / "verdicts";
  // The folder may be missing altogether; if it exists, the restarted server must have emptied it
  // of what the killed one was working on.
  EXPECT_TRUE(!std::filesystem::exists(scratch) || std::filesystem::is_empty(scratch));
}

// A client that sends the head of a submission and then nothing is cut
// off by the read timeout (10 s), holding no thread beyond it.
TEST(ServerConnectionTest, AStalledUploadIsCutOffByTheReadTimeout) {
  TempDir state;
  ServerProcess server({"--state", state.path().string(), "--game", GameBinary().string()});
  const auto start = std::chrono::steady_clock::now();
  // The head announces 5000 bytes and 18 follow. The client's own limit of 30 seconds is well
  // above the server's, so it is the server that ends the wait.
  RawAnswer answer = RawRequest(server.port(),
                                "POST /api/v1/runs?name=ACE HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5000\r\n\r\n"
                                "orvantis-recording",
                                "127.0.0.1", std::chrono::seconds(30));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(answer.closed);
  // The lower bound shows that the server did wait and did not refuse the request at once; a
  // second of slack on 10 allows for timers. The upper bound leaves room for a busy machine.
  EXPECT_GE(waited, std::chrono::seconds(9));
  EXPECT_LT(waited, std::chrono::seconds(25));
  EXPECT_EQ(server.Client()->Get("/api/v1/table")->status, 200);
}

// What a client that sends its request piece by piece was answered, and
// when: `head` at once, then `body` in `piece`s of bytes, one every
// `every`, until the server answers or closes (or `limit` passes).
struct Trickled {
  RawAnswer answer;
  // From before the connection is made until the answer ended or the time ran out; it stays zero
  // when no connection could be made.
  std::chrono::steady_clock::duration took{};
  // Bytes of the body that the socket took, without the head. They may still lie in a buffer on
  // the way, so this is not what the server has read.
  size_t sent = 0;
};

// One loop sends and listens: poll waits for an answer until the next piece is due, so an early
// refusal is seen at once and not after the whole body. An end of the connection stops the loop,
// otherwise the limit does. If the connection fails, the result stays as it was made, with nothing
// sent.
Trickled Trickle(int port, const std::string& source, const std::string& head, const std::string& body,
                 size_t piece, std::chrono::milliseconds every, std::chrono::seconds limit = std::chrono::seconds(40)) {
  using Clock = std::chrono::steady_clock;
  Trickled out;
  const auto start = Clock::now();
  const int fd = Connect(port, source);
  if (fd < 0) return out;
  // MSG_NOSIGNAL turns a write to a connection the server has closed into an error; without it
  // SIGPIPE would end the whole test program.
  bool sending = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size());
  std::string all;
  bool closed = false;
  auto next = start + every;
  while (Clock::now() - start < limit) {
    sending = sending && out.sent < body.size();
    // Once the body is out or the server stopped taking it, no further piece is due, and poll
    // waits for the answer until the limit.
    const auto until = sending ? next : start + limit;
    pollfd p{fd, POLLIN, 0};
    // Rounded up, as rounding down would give 0 in the last millisecond and make the loop spin. A
    // piece that is overdue would give a negative number, which poll takes as waiting for ever,
    // hence the 0 as the least.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (::poll(&p, 1, static_cast<int>(std::max<int64_t>(0, wait))) > 0) {
      char buffer[4096];
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      // 0 is an orderly close and a negative value a reset; both mean that the server has ended
      // the connection.
      if (n <= 0) {
        closed = true;
        break;
      }
      all.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (!sending) continue;
    const ssize_t n = ::send(fd, body.data() + out.sent, std::min(piece, body.size() - out.sent), MSG_NOSIGNAL);
    if (n <= 0) sending = false;  // cut off: what the server said is still to be read
    else out.sent += static_cast<size_t>(n);
    // Counts on from the planned time and not from now, so a late piece does not slow down the
    // ones after it. Pieces of 8000 bytes every 125 ms thus stay at 64000 bytes a second.
    next += every;
  }
  out.took = Clock::now() - start;
  ::close(fd);
  out.answer = AnswerIn(all, closed);
  return out;
}

// A client that trickles its head or its body is cut off soon after its
// first 10 s (not after the 120 s that a body was given before, nor
// never, as a trickled head was), while one on a slow line (64 kB/s)
// sends a run of 1 MiB whole and gets its verdict. The three at once.
TEST(ServerConnectionTest, AClientThatTricklesIsCutOffAndOneOnASlowLineGetsThrough) {
  if (!GameGivesVerdicts()) GTEST_SKIP() << "the game of this build gives no verdicts (--verdict)";
  TempDir state;
  ServerProcess server({"--state", state.path().string(), "--game", GameBinary().string()});
  ScriptedRun scripted;
  std::string run = RecordScriptedRun(scripted);
  // Fills the recording up to 1048576 bytes with x after its end line. The recording must be
  // shorter than that, or the unsigned subtraction would wrap round to a huge count.
  const std::string slow_line = run + std::string((1u << 20) - run.size(), 'x');
  const std::string length_of_a_mib =
      "POST /api/v1/runs?name=ACE HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: " +
      std::to_string(1u << 20) + "\r\n\r\n";

  // Each thread writes to one of these and they are read after the three joins, so no lock is
  // needed.
  Trickled head, body, honest;
  std::thread heads([&] {
    head = Trickle(server.port(), "127.0.4.1", "POST /api/v1/runs?name=ACE HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ",
                   std::string(1000, 'a'), 1, std::chrono::milliseconds(1000));
  });
  std::thread bodies([&] {
    body = Trickle(server.port(), "127.0.4.2", length_of_a_mib, slow_line, 1, std::chrono::milliseconds(1000));
  });
  std::thread slow([&] {
    // 1048576 bytes in pieces of 8000 are 132 pieces, which take 16.5 seconds. That is well past
    // the 10 seconds at which the other two are cut off, so it is the pace and not the total time
    // that must decide.
    honest = Trickle(server.port(), "127.0.4.3", length_of_a_mib, slow_line, 8000, std::chrono::milliseconds(125));
  });
  heads.join();
  bodies.join();
  slow.join();

  using std::chrono::seconds;
  EXPECT_TRUE(head.answer.closed) << "a trickled head is still read after " << head.sent << " bytes";
  EXPECT_GE(head.took, seconds(9));
  EXPECT_LT(head.took, seconds(20)) << head.sent << " bytes of the head were taken";
  EXPECT_EQ(body.answer.status, 408) << body.answer.head;
  // An empty body is replaced by an empty object, so a missing answer shows as a failed check and
  // not as an exception from the parser.
  EXPECT_FALSE(json::parse(body.answer.body.empty() ? "{}" : body.answer.body).value("error", "").empty());
  EXPECT_GE(body.took, seconds(9));
  EXPECT_LT(body.took, seconds(20)) << body.sent << " bytes of the body were taken";

  EXPECT_EQ(honest.sent, slow_line.size());
  // 422 with this reason proves that the whole body arrived and was judged: the complaint is about
  // the x characters, which stand at the very end.
  ASSERT_EQ(honest.answer.status, 422) << honest.answer.head;
  EXPECT_NE(json::parse(honest.answer.body).value("refused", "").find("nothing may follow the end line"),
            std::string::npos)
      << honest.answer.body;
  EXPECT_GE(honest.took, seconds(15));
  EXPECT_EQ(server.Client()->Get("/api/v1/table")->status, 200);
}

// A client holds at most --client-connections open connections (beyond,
// 429 at once), and the server serves --connections with as many again
// waiting (beyond, 503 at once), both with Retry-After and without reading
// the request; others go on, and a closed connection makes room.
TEST(ServerConnectionTest, OneAddressHoldsAFewConnectionsAndAFullServerSaysWhenToComeBack) {
  TempDir state;
  // Small limits make a full server easy to reach: three connections served, three more waiting,
  // and two for one address.
  ServerProcess server({"--state", state.path().string(), "--game", GameBinary().string(), "--connections", "3",
                        "--client-connections", "2"});
  const std::string get = "GET /api/v1/table HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  auto refused = [&](const RawAnswer& answer, int status, const char* what) {
    EXPECT_EQ(answer.status, status) << what << ": " << answer.head;
    EXPECT_NE(answer.head.find("Retry-After: "), std::string::npos) << what;
    EXPECT_TRUE(answer.closed) << what;
    // The JSON is parsed only under the expected status, since another answer may have a body that
    // is no JSON and would throw.
    if (answer.status == status) {
      EXPECT_FALSE(json::parse(answer.body).value("error", "").empty()) << what;
      EXPECT_GE(json::parse(answer.body).value("retry_after", 0), 1) << what;
    }
  };
  // Connections that say nothing hold their places.
  std::vector<int> held;
  for (int i = 0; i < 2; ++i) held.push_back(Connect(server.port(), "127.0.5.1"));
  // Two silent connections from this address are open, so the third is over its share although the
  // server still has room. Another address is served right after.
  refused(RawRequest(server.port(), get, "127.0.5.1", std::chrono::seconds(3)), 429, "a third from one address");
  EXPECT_EQ(RawRequest(server.port(), get, "127.0.5.2").status, 200) << "another address";
  for (const char* other : {"127.0.5.3", "127.0.5.4"})
    for (int i = 0; i < 2; ++i) held.push_back(Connect(server.port(), other));
  // Connect gives -1 on failure. With one missing the server would not be full, and the 503
  // expected next would fail for the wrong reason. Two connections from each of three addresses
  // make the six places.
  ASSERT_EQ(std::count(held.begin(), held.end(), -1), 0);
  // Three served and three waiting: the server is full.
  refused(RawRequest(server.port(), get, "127.0.5.5", std::chrono::seconds(3)), 503, "a seventh connection");
  for (int fd : held) ::close(fd);
  int status = 0;
  // The server needs a moment to notice that the held connections are gone, so the request is
  // tried up to 50 times with 100 ms between, about 5 seconds in all.
  for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
    status = RawRequest(server.port(), get, "127.0.5.5").status;
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(status, 200) << "the closed connections made no room";
}

// A head of more than 64 KiB (headers without end, however fast) is
// refused before it is read whole.
TEST(ServerConnectionTest, AHeadBeyondItsSizeIsRefused) {
  TempDir state;
  ServerProcess server({"--state", state.path().string(), "--game", GameBinary().string()});
  std::string request = "GET /api/v1/table HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  while (request.size() < (80u << 10)) request.append("X-Filler: ").append(1000, 'f').append("\r\n");
  const RawAnswer answer = RawRequest(server.port(), request + "\r\n");
  // Each filler line is 1012 bytes long and the loop goes on until the head has at least 81920
  // bytes, clearly above the limit of 65536. 431 is the HTTP status for header fields that are too
  // large.
  EXPECT_EQ(answer.status, 431) << answer.head;
  EXPECT_TRUE(answer.closed);
  EXPECT_EQ(RawRequest(server.port(), "GET /api/v1/table HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n").status,
            200);
}

// Behind a balancer every connection comes from the balancer: from a
// trusted proxy (--trusted-proxy, repeated or with commas) the last hop of
// X-Forwarded-For, the one that proxy appended, is the client whose
// submissions are counted, and the proxy's connections are not counted as
// one client's; from anyone else the header is not believed.
TEST(ServerConnectionTest, BehindATrustedProxyEachClientIsCountedAsItself) {
  TempDir state;
  ServerProcess server({"--state", state.path().string(), "--game", GameBinary().string(), "--trusted-proxy",
                        "127.0.7.0/30,127.0.8.1", "--trusted-proxy", "::1", "--client-connections", "2"});
  // A body that is no recording costs no verdict but counts all the same.
  auto send = [&](const std::string& from, const std::vector<std::string>& forwarded) {
    std::string request = "POST /api/v1/runs?name=ACE HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const std::string& hops : forwarded) request.append("X-Forwarded-For: ").append(hops).append("\r\n");
    request.append("Content-Length: 9\r\n\r\nnot a run");
    return RawRequest(server.port(), request, from).status;
  };
  // Uses up the six submissions of 203.0.113.1. The cases after it depend on that: 429 means the
  // server took the sender for this client, 422 that it took it for another.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(send("127.0.7.1", {"203.0.113.1"}), 422) << i;
  struct Case {
    const char* what;
    const char* from;
    std::vector<std::string> forwarded;
    int status;
  };
  const Case cases[] = {
      {"the same client through the proxy", "127.0.7.1", {"203.0.113.1"}, 429},
      {"the same client through another proxy of the network", "127.0.7.2", {"203.0.113.1"}, 429},
      {"the same client, a made-up hop before it", "127.0.8.1", {"198.51.100.7, 203.0.113.1"}, 429},
      {"the same client in the second of two headers", "127.0.7.1", {"203.0.113.3", "203.0.113.1"}, 429},
      {"another client through the proxy", "127.0.7.1", {"203.0.113.2"}, 422},
      {"another client claimed before the proxy's hop", "127.0.7.1", {"203.0.113.1, 203.0.113.4"}, 422},
      {"the proxy with no header: itself", "127.0.7.3", {}, 422},
  };
  for (const Case& c : cases) EXPECT_EQ(send(c.from, c.forwarded), c.status) << c.what;

  // From a peer that is not trusted, the header changes nothing.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(send("127.0.7.9", {"203.0.113." + std::to_string(10 + i)}), 422) << "untrusted " << i;
  // The six before it named six different clients and were still all charged to 127.0.7.9. One
  // more name therefore changes nothing, and the seventh gets 429.
  EXPECT_EQ(send("127.0.7.9", {"203.0.113.99"}), 429) << "an untrusted peer's header was believed";

  // The proxy holds more connections than one client may.
  std::vector<int> held;
  // Three connections are held open against a limit of two for one client, and a fourth request
  // from the same proxy must still be answered.
  for (int i = 0; i < 3; ++i) held.push_back(Connect(server.port(), "127.0.8.1"));
  EXPECT_EQ(RawRequest(server.port(), "GET /api/v1/table HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
                       "127.0.8.1")
                .status,
            200);
  for (int fd : held) ::close(fd);
}

TEST(ServerConnectionTest, PagesOfOtherOriginsMayCallTheInterfaceOnlyWhenAllowed) {
  TempDir state;
  const std::string preflight =
      "OPTIONS /api/v1/runs HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: https://play.example\r\n"
      "Access-Control-Request-Method: POST\r\nConnection: close\r\n\r\n";
  {
    // Lives in a block of its own, so this server has ended before the next one is started on the
    // same state folder.
    ServerProcess closed({"--state", state.path().string(), "--game", GameBinary().string()});
    // Without an allowed origin a preflight is an ordinary OPTIONS request and gets the 405 of any
    // wrong method, which makes the browser refuse the call.
    EXPECT_EQ(RawRequest(closed.port(), preflight).status, 405);
    EXPECT_FALSE(closed.Client()->Get("/api/v1/table")->has_header("Access-Control-Allow-Origin"));
  }
  ServerProcess open({"--state", state.path().string(), "--game", GameBinary().string(), "--allow-origin",
                      "https://play.example"});
  const RawAnswer answer = RawRequest(open.port(), preflight);
  EXPECT_EQ(answer.status, 204);
  EXPECT_NE(answer.head.find("Access-Control-Allow-Origin: https://play.example"), std::string::npos);
  EXPECT_NE(answer.head.find("Access-Control-Allow-Methods: POST"), std::string::npos);
  auto table = open.Client()->Get("/api/v1/table");
  EXPECT_EQ(table->get_header_value("Access-Control-Allow-Origin"), "https://play.example");
  // A browser hides most headers of an answer from a page of another origin, so Retry-After has to
  // be named here before such a page can read how long to wait.
  EXPECT_EQ(table->get_header_value("Access-Control-Expose-Headers"), "Retry-After");
  // The page is not part of the interface.
  EXPECT_FALSE(open.Client()->Get("/")->has_header("Access-Control-Allow-Origin"));
}

TEST(ServerConnectionTest, TheBrowserBuildIsServedUnderPlay) {
  TempDir state;
  // The site is a folder inside the temporary one, with secret.txt beside it and not in it. The
  // server's own state goes into a third place, so none of the files mix.
  const std::filesystem::path site = state.path() / "site";
  std::filesystem::create_directories(site);
  state.Write("site/index.html", "<!DOCTYPE html><title>game</title>");
  // The length is given because the text begins with a zero byte, at which a plain C string would
  // end and leave the file empty.
  state.Write("site/orvantis.wasm", std::string("\0asm", 4));
  state.Write("secret.txt", "not for the web");
  ServerProcess server({"--state", (state.path() / "state").string(), "--game", GameBinary().string(), "--site",
                        site.string()});
  auto client = server.Client();
  auto index = client->Get("/play/");
  ASSERT_EQ(index->status, 200);
  EXPECT_EQ(index->body, "<!DOCTYPE html><title>game</title>");
  // Exactly one: the header must not be added once for the files and once more for every answer.
  EXPECT_EQ(index->get_header_value_count("X-Content-Type-Options"), 1u);
  EXPECT_EQ(client->Get("/play/orvantis.wasm")->get_header_value("Content-Type"), "application/wasm");
  // Without the closing slash the page's relative links would be looked up one folder too high, so
  // the browser is sent on to /play/.
  EXPECT_EQ(client->Get("/play")->get_header_value("Location"), "/play/");
  // Sent raw so that the dots reach the server as written and are not resolved on the client's
  // side. The body is checked as well as the status, in case the file's text came with an error.
  const RawAnswer outside = RawRequest(server.port(),
                                       "GET /play/../secret.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(outside.status, 404);
  EXPECT_EQ(outside.body.find("not for the web"), std::string::npos);
  EXPECT_EQ(RawRequest(server.port(), PostRequest("/play/index.html", "x")).status, 405);
}

// Runs each WorldHallOfFameTest case once for either store. The function gives the parameter a
// name, so results end in SQLite or PostgreSQL and not in 0 or 1, and a filter can pick one store.
INSTANTIATE_TEST_SUITE_P(Stores, WorldHallOfFameTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) { return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL"; });

}  // namespace
}  // namespace orv
