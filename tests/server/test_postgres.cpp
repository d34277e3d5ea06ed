// A real PostgreSQL of the test's own (test_postgres.h).

#include "tests/server/test_postgres.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace orv {

namespace {

namespace fs = std::filesystem;

// Keeps one PostgreSQL server for the whole test process and makes new databases in it on request.
// Get calls Start at the first use: initdb fills a temporary folder, postgres runs on it as a
// child process, and PQping tells when it answers. Start returns the reason for a failure, or an
// empty string on success, and Get remembers either outcome. The destructor stops the child and
// removes the folder, also after a start that failed halfway.
constexpr const char* kBin = "/usr/lib/postgresql/15/bin";
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// Starts `argv` as nobody when the test runs as root; its output into `log`.
pid_t Spawn(std::vector<std::string> args, const std::string& log) {
  // Built before the fork, so that the child need not allocate memory; the pointers reach into
  // `args`, which must outlive them.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // The user goes last: once it is no longer root, the process may not change its groups.
  if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0))
    ::_exit(126);
  // After the change of user, which clears it: the server goes with the test.
  ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
  // Appends, because initdb and postgres write to the same log one after the other.
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd >= 0) {
    ::dup2(fd, 1);
    ::dup2(fd, 2);
  }
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

int WaitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A signal gives 128 and its number, so SIGKILL (9) gives 137 and cannot pass for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Tail(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "r");
  if (!f) return "";
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

}  // namespace

TestPostgres* TestPostgres::Get(std::string& why_not) {
  static std::unique_ptr<TestPostgres> shared;
  static std::string failure;
  // A failed start is not tried again: later callers get the same reason at once.
  if (!shared && failure.empty()) {
    std::unique_ptr<TestPostgres> started(new TestPostgres());
    failure = started->Start();
    // After a failure `started` still owns the object, and its destructor clears up at the end of
    // this block.
    if (failure.empty()) shared = std::move(started);
  }
  why_not = failure;
  return shared.get();
}

std::string TestPostgres::Start() {
  if (::access((std::string(kBin) + "/postgres").c_str(), X_OK) != 0)
    return std::string("no PostgreSQL in ") + kBin + " (Debian's postgresql-15)";
  std::string pattern = "/tmp/orv-pg-XXXXXX";  // short: a socket's path has a small limit
  if (!::mkdtemp(pattern.data())) return "no temporary folder";
  folder_ = pattern;
  // mkdtemp makes a folder that only its owner can enter, and here that is root, so initdb as
  // nobody could not write to it.
  if (::geteuid() == 0 && ::chown(folder_.c_str(), kNobody, kNogroup) != 0) return "cannot give the folder to nobody";
  const std::string log = folder_ + "/log", data = folder_ + "/data";
  if (WaitFor(Spawn({std::string(kBin) + "/initdb", "-D", data, "-U", "orvantis", "-A", "trust", "--no-sync",
                     "-E", "UTF8", "--locale=C"},
                    log)) != 0)
    return "initdb failed: " + Tail(log);
  // An empty listen_addresses opens no TCP port, so the socket in the folder is the only way in.
  // fsync can be off as the data need not survive a crash.
  pid_ = Spawn({std::string(kBin) + "/postgres", "-D", data, "-k", folder_, "-c", "listen_addresses=", "-c",
                "fsync=off", "-c", "max_connections=200"},
               log);
  const std::string url = "postgresql:///postgres?host=" + folder_ + "&user=orvantis";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (PQping(url.c_str()) != PQPING_OK) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child has been reaped, so its number may go to another process; -1 keeps the
      // destructor from signalling it.
      pid_ = -1;
      return "postgres ended at its start: " + Tail(log);
    }
    if (std::chrono::steady_clock::now() > deadline) return "postgres did not start: " + Tail(log);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "";
}

TestPostgres::~TestPostgres() {
  if (pid_ > 0) {
    ::kill(pid_, SIGQUIT);  // the immediate shutdown: the data is thrown away
    // Waits for the end, so that the server is not still writing while its folder is removed.
    WaitFor(pid_);
  }
  // With an error code remove_all reports a failure there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

std::string TestPostgres::NewDatabase() {
  // The counter goes up before use, so process 4711 makes run4711_1, then run4711_2: plain names
  // that need no quotes in SQL.
  const std::string name = "run" + std::to_string(::getpid()) + "_" + std::to_string(++databases_);
  const std::string admin = "postgresql:///postgres?host=" + folder_ + "&user=orvantis";
  PGconn* conn = PQconnectdb(admin.c_str());
  PGresult* result = PQexec(conn, ("CREATE DATABASE " + name).c_str());
  // A failed connection also ends here as not made, since PQexec on it gives no PGRES_COMMAND_OK,
  // and the caller gets an empty URL.
  const bool made = PQresultStatus(result) == PGRES_COMMAND_OK;
  PQclear(result);
  PQfinish(conn);
  if (!made) return "";
  return "postgresql:///" + name + "?host=" + folder_ + "&user=orvantis";
}

}  // namespace orv
