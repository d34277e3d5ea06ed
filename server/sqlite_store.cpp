// The runs in SQLite (store.h): one file in WAL mode, so that readers go on
// while a submission is written, with every commit synced to the disk.

#include <sqlite3.h>

#include <atomic>
#include <unordered_map>

#include "server/connections.h"
#include "server/store.h"

namespace orv::server {

namespace {

namespace fs = std::filesystem;

// The most connections open at once, one for each of 64 clients reading
// the table together; a reader waits for one beyond that.
constexpr size_t kConnections = 64;
// How long a statement waits for another connection's lock before SQLite reports it busy, which
// then surfaces as a StoreError.
constexpr int kBusyMilliseconds = 10000;

// Owns one SQLite handle and the statements prepared on it. SQLITE_OPEN_NOMUTEX leaves out
// SQLite's own locking, so only one thread at a time may use a connection; the methods of
// SqliteStore borrow one for the length of a call.
class Connection {
 public:
  // `first`: the store's first connection, which puts the file in WAL
  // mode (kept in the file; a later connection asking again would contend
  // for a lock with the readers).
  Connection(const fs::path& file, bool first) {
    const int opened = sqlite3_open_v2(file.c_str(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                       nullptr);
    // SQLite usually hands back a handle even when opening fails. It holds the message and still
    // has to be closed, so the text is copied out first.
    if (opened != SQLITE_OK) {
      const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
      sqlite3_close(db_);
      throw StoreError("cannot open " + file.string() + ": " + why);
    }
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
    if (first) Execute("PRAGMA journal_mode = WAL");
    // Unlike WAL mode, this setting and the next belong to the connection and not to the file, so
    // each new connection has to set them again.
    Execute("PRAGMA synchronous = FULL");
    Execute("PRAGMA foreign_keys = ON");
  }
  ~Connection() {
    // Statements go before the handle: sqlite3_close refuses to close a database that still has
    // unfinalized ones.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A statement prepared once for this connection.
  sqlite3_stmt* Prepared(const char* sql) {
    // The key is the pointer, not the text, so `sql` must be a string literal or otherwise outlive
    // the connection unchanged. After a failed prepare the entry stays null, and the next call
    // tries again.
    sqlite3_stmt*& statement = statements_[sql];
    if (!statement && sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) Fail(sql);
    return statement;
  }
  void Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      const std::string why = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw StoreError(std::string("SQLite: ").append(why).append(" in ").append(sql));
    }
  }
  [[noreturn]] void Fail(const char* sql) const {
    throw StoreError(std::string("SQLite: ").append(sqlite3_errmsg(db_)).append(" in ").append(sql));
  }
  sqlite3* db() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

// One use of a prepared statement: its parameters bound in order, its
// rows stepped through, and reset for the next use when it goes.
class Query {
 public:
  Query(Connection& connection, const char* sql)
      : connection_(connection), sql_(sql), statement_(connection.Prepared(sql)) {}
  // Statements stay cached, so one left unreset would keep its read open on an idle connection.
  // Resetting does not drop the bound values; clearing them frees SQLite's copies and keeps them
  // out of the next use.
  ~Query() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& Bind(int64_t value) {
    // SQLite numbers parameters from 1, hence the increment before use. Calls to Bind and BindBlob
    // must follow the order of the question marks in the SQL.
    Check(sqlite3_bind_int64(statement_, ++bound_, value));
    return *this;
  }
  Query& Bind(const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary such as the result of
    // VerdictJson may be passed.
    Check(sqlite3_bind_text(statement_, ++bound_, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  Query& BindBlob(const std::string& bytes) {
    Check(sqlite3_bind_blob64(statement_, ++bound_, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    return *this;
  }
  // The next row; false after the last.
  bool Step() {
    const int stepped = sqlite3_step(statement_);
    if (stepped == SQLITE_ROW) return true;
    if (stepped == SQLITE_DONE) return false;
    connection_.Fail(sql_);
  }
  int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
  std::string Text(int column) const {
    // The text is fetched before its length, since sqlite3_column_bytes then counts the bytes of
    // that same form. NULL comes back as an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
  }
  std::string Blob(int column) const {
    // SQLite gives a null pointer for a blob of no bytes as well as for NULL; both become an empty
    // string.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    return std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
  }

 private:
  void Check(int result) {
    if (result != SQLITE_OK) connection_.Fail(sql_);
  }
  Connection& connection_;
  const char* sql_;
  sqlite3_stmt* statement_;
  int bound_ = 0;
};

// A write transaction, taken at once (BEGIN IMMEDIATE, so that two writers
// never deadlock upgrading), rolled back unless committed.
class Transaction {
 public:
  explicit Transaction(Connection& connection) : connection_(connection) {
    connection_.Execute("BEGIN IMMEDIATE");
  }
  ~Transaction() {
    // Calls sqlite3_exec directly, because Execute could throw and a destructor must not. A COMMIT
    // that failed leaves done_ false, so it is rolled back here too.
    if (!done_) sqlite3_exec(connection_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit() {
    connection_.Execute("COMMIT");
    done_ = true;
  }

 private:
  Connection& connection_;
  bool done_ = false;
};

// The version recorded in the file, or 0 when the table has no row yet, as in a new file. The
// query is reset on return, before any migration runs.
int VersionIn(Connection& connection) {
  connection.Execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  Query query(connection, "SELECT version FROM schema_version");
  return query.Step() ? static_cast<int>(query.Int(0)) : 0;
}

class SqliteStore : public Store {
 public:
  explicit SqliteStore(const fs::path& file)
      : file_(file), connections_(kConnections, [this] {
          return std::make_unique<Connection>(file_, !opened_first_.exchange(true));
        }) {
    auto connection = connections_.Borrow();
    // The version is read under the write lock. Of two servers opening one file together, the
    // second waits, then finds the schema already migrated.
    Transaction transaction(*connection);
    const int version = VersionIn(*connection);
    if (version > kSchemaVersion)
      throw StoreError(file.string() + " holds a schema of version " + std::to_string(version) +
                       ", newer than this server's (" + std::to_string(kSchemaVersion) + ")");
    // Runs what lies above the file's version, in the order of the list: with kSchemaVersion 2, a
    // file at version 1 gets only migration 2, a new one (0) gets both 1 and 2. An error in any
    // statement rolls back all of them.
    for (const Migration& migration : Migrations()) {
      if (migration.version <= version) continue;
      for (const char* sql : migration.sqlite) connection->Execute(sql);
    }
    if (version == 0) Query(*connection, "INSERT INTO schema_version (version) VALUES (?)").Bind(kSchemaVersion).Step();
    else Query(*connection, "UPDATE schema_version SET version = ?").Bind(kSchemaVersion).Step();
    transaction.Commit();
  }

  Stored Insert(const NewRun& run) override {
    auto connection = connections_.Borrow();
    // The write lock is taken before the hash is looked up, so no other writer can add the same
    // recording between the lookup and the INSERT.
    Transaction transaction(*connection);
    {
      Query existing(*connection, "SELECT id FROM runs WHERE hash = ?");
      // The id is read before `existing` is reset, and the transaction, having written nothing,
      // rolls back.
      if (existing.Bind(run.hash).Step()) return {existing.Int(0), false};
    }
    const Best best = BestOf(run.verdict);
    Query(*connection,
          "INSERT INTO runs (hash, name, submitted, game, format, best_score, best_level, verdict)"
          " VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .Bind(run.hash).Bind(run.name).Bind(run.submitted).Bind(run.verdict.game)
        .Bind(run.verdict.format).Bind(best.score).Bind(best.level).Bind(VerdictJson(run.verdict))
        .Step();
    // Read before the recording is inserted, as that INSERT can replace the connection's last
    // rowid. It relies on runs.id being the table's rowid.
    const int64_t id = sqlite3_last_insert_rowid(connection->db());
    Query(*connection, "INSERT INTO recordings (run, bytes) VALUES (?, ?)").Bind(id).BindBlob(run.recording).Step();
    transaction.Commit();
    return {id, true};
  }

  std::optional<int64_t> FindHash(const std::string& hash) override {
    auto connection = connections_.Borrow();
    Query query(*connection, "SELECT id FROM runs WHERE hash = ?");
    if (!query.Bind(hash).Step()) return std::nullopt;
    return query.Int(0);
  }

  std::optional<StoredRun> Find(int64_t id) override {
    auto connection = connections_.Borrow();
    Query query(*connection, "SELECT name, submitted, verdict, status, refused FROM runs WHERE id = ?");
    if (!query.Bind(id).Step()) return std::nullopt;
    std::optional<Verdict> verdict = ParseVerdictJson(query.Text(2));
    // A damaged verdict throws instead of returning none, which would tell the caller that there
    // is no such run.
    if (!verdict) throw StoreError("the verdict of run " + std::to_string(id) + " cannot be read");
    StoredRun run{id, query.Text(0), query.Int(1), std::move(*verdict), std::nullopt};
    if (query.Text(3) != "verified") run.refused = query.Text(4);
    return run;
  }

  std::optional<std::string> Recording(int64_t id) override {
    auto connection = connections_.Borrow();
    Query query(*connection, "SELECT bytes FROM recordings WHERE run = ?");
    if (!query.Bind(id).Step()) return std::nullopt;
    return query.Blob(0);
  }

  std::optional<int64_t> Rank(int64_t id) override {
    // Counts the verified runs ahead of this one and adds 1. With scores 500, 700 and 500 for ids
    // 1, 2 and 3, run 3 has two ahead and ranks third. The tie rule must stay the same as the
    // ORDER BY in Table, or the two would disagree.
    auto connection = connections_.Borrow();
    Query query(*connection,
                "SELECT 1 + (SELECT COUNT(*) FROM runs AS o WHERE o.status = 'verified' AND"
                " (o.best_score > r.best_score OR (o.best_score = r.best_score AND o.id < r.id)))"
                " FROM runs AS r WHERE r.id = ? AND r.status = 'verified'");
    if (!query.Bind(id).Step()) return std::nullopt;
    return query.Int(0);
  }

  std::vector<TableEntry> Table(int64_t offset, int64_t limit) override {
    auto connection = connections_.Borrow();
    Query query(*connection,
                "SELECT id, name, best_score, best_level, submitted FROM runs WHERE status = 'verified'"
                " ORDER BY best_score DESC, id LIMIT ? OFFSET ?");
    // The SQL names LIMIT before OFFSET, the reverse of this method's parameters.
    query.Bind(limit).Bind(offset);
    // Ranks follow from the position: at offset 100 the first row finds `entries` empty and gets
    // 100 + 0 + 1 = 101.
    std::vector<TableEntry> entries;
    while (query.Step())
      entries.push_back({offset + static_cast<int64_t>(entries.size()) + 1, query.Int(0), query.Text(1),
                         query.Int(2), query.Int(3), query.Int(4)});
    return entries;
  }

  int64_t Count() override {
    auto connection = connections_.Borrow();
    Query query(*connection, "SELECT COUNT(*) FROM runs WHERE status = 'verified'");
    // COUNT(*) gives one row even for an empty table, so the result of Step needs no check.
    query.Step();
    return query.Int(0);
  }

  std::vector<int64_t> Ids() override {
    auto connection = connections_.Borrow();
    Query query(*connection, "SELECT id FROM runs ORDER BY id");
    std::vector<int64_t> ids;
    while (query.Step()) ids.push_back(query.Int(0));
    return ids;
  }

  bool SetRefused(int64_t id, const std::optional<std::string>& reason) override {
    auto connection = connections_.Borrow();
    Transaction transaction(*connection);
    if (reason) Query(*connection, "UPDATE runs SET status = 'refused', refused = ? WHERE id = ?").Bind(*reason).Bind(id).Step();
    else Query(*connection, "UPDATE runs SET status = 'verified', refused = NULL WHERE id = ?").Bind(id).Step();
    // Counts the rows that the UPDATE matched, even if their values stay the same: marking a
    // refused run again still returns true, and an unknown id gives 0.
    const bool changed = sqlite3_changes(connection->db()) > 0;
    transaction.Commit();
    return changed;
  }

  bool Remove(int64_t id) override {
    auto connection = connections_.Borrow();
    Transaction transaction(*connection);
    // The recording goes first, so that it never refers to a run already deleted, which
    // foreign_keys may forbid. sqlite3_changes then speaks of the last DELETE, the one on runs,
    // and so tells whether the run existed.
    Query(*connection, "DELETE FROM recordings WHERE run = ?").Bind(id).Step();
    Query(*connection, "DELETE FROM runs WHERE id = ?").Bind(id).Step();
    const bool removed = sqlite3_changes(connection->db()) > 0;
    transaction.Commit();
    return removed;
  }

  int SchemaVersion() override {
    auto connection = connections_.Borrow();
    return VersionIn(*connection);
  }

  std::string Describe() const override { return "SQLite " + file_.string(); }

 private:
  // The function that opens connections reads file_ and opened_first_, so both are declared before
  // connections_: they are built before it and outlive it.
  fs::path file_;
  std::atomic<bool> opened_first_ = false;
  Connections<Connection> connections_;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const fs::path& file) { return std::make_unique<SqliteStore>(file); }

}  // namespace orv::server
