// Stored runs verified again on the server's machine (`orvantis-server
// verify`), the real command of the build beside the real server, on
// SQLite and on a PostgreSQL that the test starts itself: stored verdicts
// that hold, one changed in the store behind the server's back, one that
// another game refuses; nothing changed without --mark, and with it the
// runs that differ out of the table (their recordings kept, a sending
// again refused) and a refused one that holds back in it. And a store of
// the schema's first version, brought up to this one with its runs.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "server/store.h"
#include "server/verdict.h"
#include "tests/server/server_process.h"
#include "tests/server/test_postgres.h"
#include "tests/server/tools/recorded_runs.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using nlohmann::json;

enum class Backend { SQLite, PostgreSQL };

struct Ran {
  int status = -1;
  std::string output;
};

// The command with `arguments`, its standard output and error together.
Ran RunCommand(const std::vector<std::string>& arguments) {
  std::string command;
  for (const std::string& a : arguments) command.append("'").append(a).append("' ");
  Ran ran;
  std::FILE* pipe = ::popen((command + "2>&1").c_str(), "r");
  if (!pipe) return ran;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) ran.output.append(buffer, n);
  const int status = ::pclose(pipe);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

class VerifyTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (!GameGivesVerdicts()) GTEST_SKIP() << "the game of this build gives no verdicts (--verdict)";
    store_ = {"--state", state_.path().string()};
    if (GetParam() == Backend::PostgreSQL) {
      std::string why;
      TestPostgres* postgres = TestPostgres::Get(why);
      if (!postgres) GTEST_SKIP() << "no PostgreSQL: " << why;
      url_ = postgres->NewDatabase();
      ASSERT_FALSE(url_.empty());
      store_.insert(store_.end(), {"--database", url_});
    }
  }

  void StartServer() {
    std::vector<std::string> arguments = store_;
    arguments.insert(arguments.end(), {"--game", GameBinary().string()});
    server_ = std::make_unique<ServerProcess>(arguments);
  }

  // `orvantis-server verify ARGUMENTS...` on the test's store.
  Ran Verify(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {ServerBinary().string(), "verify"});
    arguments.insert(arguments.end(), store_.begin(), store_.end());
    return RunCommand(arguments);
  }

  // A statement on the store behind the server's back, its parameters
  // $1, $2 ... given as text; the first column of its first row.
  std::string Direct(const std::string& sql, const std::vector<std::string>& parameters = {}) {
    std::string value;
    if (GetParam() == Backend::SQLite) {
      sqlite3* db = nullptr;
      EXPECT_EQ(sqlite3_open((state_.path() / "hall-of-fame.sqlite").c_str(), &db), SQLITE_OK);
      sqlite3_busy_timeout(db, 10000);
      sqlite3_stmt* statement = nullptr;
      EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
      for (size_t i = 0; i < parameters.size(); ++i)
        sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, ("$" + std::to_string(i + 1)).c_str()),
                          parameters[i].c_str(), -1, SQLITE_TRANSIENT);
      const int stepped = sqlite3_step(statement);
      EXPECT_TRUE(stepped == SQLITE_ROW || stepped == SQLITE_DONE) << sqlite3_errmsg(db) << " in " << sql;
      if (stepped == SQLITE_ROW && sqlite3_column_text(statement, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      sqlite3_finalize(statement);
      sqlite3_close(db);
      return value;
    }
    PGconn* conn = PQconnectdb(url_.c_str());
    std::vector<const char*> values;
    for (const std::string& p : parameters) values.push_back(p.c_str());
    PGresult* result = PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                    nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    EXPECT_TRUE(status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) << PQerrorMessage(conn) << " in " << sql;
    if (status == PGRES_TUPLES_OK && PQntuples(result) > 0) value = PQgetvalue(result, 0, 0);
    PQclear(result);
    PQfinish(conn);
    return value;
  }

  json Get(const std::string& path, int expected = 200) {
    auto answer = server_->Client()->Get(path.c_str());
    EXPECT_TRUE(answer) << path;
    if (!answer) return json();
    EXPECT_EQ(answer->status, expected) << path << ": " << answer->body;
    return json::parse(answer->body);
  }
  int64_t Post(const std::string& name, const std::string& run) {
    auto answer = server_->Client()->Post(("/api/v1/runs?name=" + name).c_str(), run, "application/octet-stream");
    EXPECT_TRUE(answer && answer->status == 201) << (answer ? answer->body : "no answer");
    return answer && answer->status == 201 ? json::parse(answer->body)["id"].get<int64_t>() : 0;
  }

  TempDir state_;
  std::vector<std::string> store_;
  std::string url_;
  std::unique_ptr<ServerProcess> server_;
};

TEST_P(VerifyTest, StoredRunsAreVerifiedAgainAndOnlyMarkedWhenAsked) {
  StartServer();
  std::vector<std::string> runs;
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i) {
    ScriptedRun scripted;
    scripted.esc_after_ms = 3000 + 250 * i;
    runs.push_back(RecordScriptedRun(scripted));
    ids.push_back(std::to_string(Post(std::string(1, static_cast<char>('A' + i)), runs.back())));
  }
  const std::string &a = ids[0], &b = ids[1], &c = ids[2];

  Ran ran = Verify({});
  EXPECT_EQ(ran.status, 0) << ran.output;
  for (int i = 0; i < 3; ++i)
    EXPECT_NE(ran.output.find("run " + ids[i] + " (" + std::string(1, static_cast<char>('A' + i)) + "): holds"),
              std::string::npos)
        << ran.output;
  EXPECT_NE(ran.output.find("3 held, 0 differed"), std::string::npos) << ran.output;

  // Run B's stored verdict is made to say 777 points: a forged entry at
  // the top of the table.
  json verdict = json::parse(Direct("SELECT verdict FROM runs WHERE id = $1", {b}));
  verdict["games"][0]["score"] = 777;
  Direct("UPDATE runs SET verdict = $1, best_score = 777 WHERE id = $2", {verdict.dump(), b});
  EXPECT_EQ(Get("/api/v1/table")["entries"][0]["id"], std::stoll(b));

  ran = Verify({});
  EXPECT_EQ(ran.status, 1) << ran.output;
  EXPECT_NE(ran.output.find("run " + b + " (B): differs: stored 1 game, 777 points at level 1; now 1 game, 0 points"),
            std::string::npos)
      << ran.output;
  EXPECT_NE(ran.output.find("run " + a + " (A): holds"), std::string::npos) << ran.output;
  // Nothing changed without --mark.
  EXPECT_EQ(Get("/api/v1/table")["total"], 3);
  EXPECT_EQ(Get("/api/v1/runs/" + b)["status"], "verified");

  ran = Verify({b, c, "--mark"});
  EXPECT_EQ(ran.status, 1) << ran.output;
  EXPECT_NE(ran.output.find("run " + b + " (B): differs"), std::string::npos) << ran.output;
  EXPECT_NE(ran.output.find("; marked refused"), std::string::npos) << ran.output;
  EXPECT_NE(ran.output.find("run " + c + " (C): holds"), std::string::npos) << ran.output;
  EXPECT_EQ(ran.output.find("run " + a + " "), std::string::npos) << "only the runs named";
  const json table = Get("/api/v1/table");
  EXPECT_EQ(table["total"], 2);
  for (const json& entry : table["entries"]) EXPECT_NE(entry["id"], std::stoll(b));
  const json refused = Get("/api/v1/runs/" + b);
  EXPECT_EQ(refused["status"], "refused");
  EXPECT_FALSE(refused.value("refused", "").empty());
  EXPECT_FALSE(refused.contains("rank"));
  EXPECT_EQ(server_->Client()->Get(("/api/v1/runs/" + b + "/recording").c_str())->body, runs[1]);
  // Sent again, it is refused for the same reason, and no second entry.
  auto again = server_->Client()->Post("/api/v1/runs?name=B", runs[1], "application/octet-stream");
  EXPECT_EQ(again->status, 422) << again->body;
  EXPECT_EQ(json::parse(again->body)["refused"], refused["refused"]);
  EXPECT_EQ(Get("/api/v1/table")["total"], 2);

  // A game that refuses every run takes C out; the real one puts it back
  // and leaves B refused.
  const std::filesystem::path refusing = state_.path() / "refusing-game";
  state_.Write("refusing-game", "#!/bin/sh\necho '{\"refused\": \"this game refuses every run\"}'\nexit 3\n");
  std::filesystem::permissions(refusing, std::filesystem::perms::owner_all);
  ran = Verify({c, "--mark", "--game", refusing.string()});
  EXPECT_EQ(ran.status, 1) << ran.output;
  EXPECT_NE(ran.output.find("run " + c + " (C): differs: stored 1 game, 0 points at level 1; now refused: this game "
                            "refuses every run; marked refused"),
            std::string::npos)
      << ran.output;
  EXPECT_EQ(Get("/api/v1/table")["total"], 1);

  ran = Verify({"--mark"});
  EXPECT_EQ(ran.status, 1) << ran.output;
  EXPECT_NE(ran.output.find("run " + c + " (C, refused): holds: 1 game, 0 points at level 1; verified again"),
            std::string::npos)
      << ran.output;
  EXPECT_NE(ran.output.find("run " + b + " (B, refused): differs"), std::string::npos) << ran.output;
  EXPECT_NE(ran.output.find("refused already"), std::string::npos) << ran.output;
  EXPECT_NE(ran.output.find("2 held, 1 differed, 0 not verified; 0 marked refused, 1 verified again"),
            std::string::npos)
      << ran.output;
  EXPECT_EQ(Get("/api/v1/table")["total"], 2);
  const json back = Get("/api/v1/runs/" + c);
  EXPECT_EQ(back["status"], "verified");
  EXPECT_GE(back.value("rank", 0), 1);

  ran = Verify({"999"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.output.find("there is no run 999"), std::string::npos) << ran.output;
  // A game that is not there verifies nothing and marks nothing.
  ran = Verify({"--mark", "--game", (state_.path() / "no-game").string()});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(Get("/api/v1/table")["total"], 2);
}

TEST_P(VerifyTest, AStoreOfTheSchemasFirstVersionIsBroughtUpToThisOneWithItsRuns) {
  // The store as the first version of the schema made it, with one run.
  const server::Migration& first = server::Migrations().front();
  ASSERT_EQ(first.version, 1);
  if (GetParam() == Backend::SQLite) Direct("PRAGMA journal_mode = WAL");
  for (const char* sql : GetParam() == Backend::SQLite ? first.sqlite : first.postgres) Direct(sql);
  Direct("CREATE TABLE schema_version (version INTEGER NOT NULL)");
  Direct("INSERT INTO schema_version (version) VALUES (1)");
  server::Verdict verdict;
  verdict.format = 3;
  verdict.game = "1.0.0";
  verdict.ended = "program";
  verdict.games.push_back({42, 2, 7, 1, 61.5, std::string("OLD")});
  Direct("INSERT INTO runs (hash, name, submitted, game, format, best_score, best_level, verdict)"
         " VALUES ('00ff', 'Elder', 1766678400, '1.0.0', 3, 42, 2, $1)",
         {server::VerdictJson(verdict)});

  StartServer();
  EXPECT_EQ(Direct("SELECT version FROM schema_version"), std::to_string(server::kSchemaVersion));
  const json table = Get("/api/v1/table");
  ASSERT_EQ(table["total"], 1);
  EXPECT_EQ(table["entries"][0]["name"], "Elder");
  EXPECT_EQ(table["entries"][0]["score"], 42);
  const json run = Get("/api/v1/runs/" + std::to_string(table["entries"][0]["id"].get<int64_t>()));
  EXPECT_EQ(run["status"], "verified");
  EXPECT_EQ(run["rank"], 1);
  EXPECT_EQ(run["games"][0]["name"], "OLD");
}

INSTANTIATE_TEST_SUITE_P(Stores, VerifyTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) { return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL"; });

}  // namespace
}  // namespace orv
