// The runs in PostgreSQL (store.h), through libpq: every statement with
// its values as parameters (PQexecParams), never spliced into its text.
// Several servers may share the database: identical recordings sent to
// two of them at once end as one run (the hash is unique), and the schema
// is migrated under a lock that one server holds at a time.

#include <libpq-fe.h>

#include <memory>

#include "server/connections.h"
#include "server/store.h"

namespace orv::server {

namespace {

// Keeps runs and their recordings in PostgreSQL behind the Store interface. Each PostgresStore
// method that queries hands a lambda to WithConnection, which borrows a connection and repeats the
// work once if that connection broke. The lambda sends its statements through Run, with values
// gathered in Parameters, and reads the rows through IntAt and TextAt. Work that must succeed or
// fail as a whole is wrapped in a Transaction, which rolls back unless committed. The constructor
// brings the schema up to date in this way before the object can be used.
constexpr size_t kConnections = 16;
// The lock that migrations are made under (any number that this server
// alone uses for one).
constexpr const char* kMigrationLock = "7311905";

// Owns one libpq connection. Copying is forbidden because two owners would both call PQfinish on
// the same pointer.
struct Connection {
  explicit Connection(const std::string& url) : conn(PQconnectdb(url.c_str())) {
    if (PQstatus(conn) != CONNECTION_OK) {
      // The message belongs to the connection and is copied before PQfinish frees it. A
      // constructor that throws gets no destructor call, so the connection has to be closed here.
      const std::string why = PQerrorMessage(conn);
      PQfinish(conn);
      throw StoreError("cannot connect to PostgreSQL: " + why);
    }
    // The server speaks UTF-8 whatever the database's default; the
    // database's notices (a table that is there already) are not its news.
    PQsetClientEncoding(conn, "UTF8");
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
  }
  ~Connection() { PQfinish(conn); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  PGconn* conn;
};

// The values of a statement's parameters; a binary one (a recording)
// goes as bytes.
class Parameters {
 public:
  // values_ and binary_ grow together: index 0 describes $1, index 1 describes $2, and so on. The
  // order of the Add calls must therefore follow the numbers in the statement.
  Parameters& Add(const std::string& text) {
    values_.push_back(text);
    binary_.push_back(0);
    return *this;
  }
  // Numbers travel as decimal text; Run names no parameter types, so the server infers them from
  // the statement.
  Parameters& Add(int64_t number) { return Add(std::to_string(number)); }
  Parameters& AddBytes(const std::string& bytes) {
    values_.push_back(bytes);
    binary_.push_back(1);
    return *this;
  }
  int count() const { return static_cast<int>(values_.size()); }
  // The pointers lead into values_, so they hold only while this object lives and nothing more is
  // added to it.
  std::vector<const char*> Values() const {
    std::vector<const char*> out;
    for (const std::string& v : values_) out.push_back(v.data());
    return out;
  }
  // libpq reads these lengths for binary values only; a text value ends at its NUL.
  std::vector<int> Lengths() const {
    std::vector<int> out;
    for (const std::string& v : values_) out.push_back(static_cast<int>(v.size()));
    return out;
  }
  const int* Formats() const { return binary_.data(); }

 private:
  std::vector<std::string> values_;
  std::vector<int> binary_;
};

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// A failed statement. The SQLSTATE is kept beside the message, so code can tell errors apart
// without reading their words.
struct Failure : StoreError {
  Failure(const std::string& why, std::string state) : StoreError(why), sqlstate(std::move(state)) {}
  std::string sqlstate;
};

// Runs `sql` with `parameters`; the rows in text, or the first column in
// binary when `binary` is set. Throws Failure.
Result Run(Connection& c, const char* sql, const Parameters& parameters = {}, bool binary = false) {
  const std::vector<const char*> values = parameters.Values();
  const std::vector<int> lengths = parameters.Lengths();
  // The result goes straight into a Result, so PQclear runs on the throwing path as well.
  Result result(PQexecParams(c.conn, sql, parameters.count(), nullptr, values.data(), lengths.data(),
                             parameters.Formats(), binary ? 1 : 0),
                &PQclear);
  const ExecStatusType status = PQresultStatus(result.get());
  // A statement that returns no rows by nature ends as COMMAND_OK; SELECT and RETURNING end as
  // TUPLES_OK even with zero rows. Finding nothing is thus no failure, and callers test PQntuples
  // themselves.
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    // Null when the error did not come from the server, as with a lost connection; sqlstate is
    // then empty.
    const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    throw Failure(std::string("PostgreSQL: ").append(PQerrorMessage(c.conn)).append(" in ").append(sql),
                  state ? state : "");
  }
  return result;
}

// Needs a result in text format, an existing row and a column that is not NULL: a NULL reads as an
// empty string, on which std::stoll throws.
int64_t IntAt(const Result& result, int row, int column) {
  return std::stoll(PQgetvalue(result.get(), row, column));
}
// Takes the length from the result instead of looking for a NUL, so it serves binary columns too.
std::string TextAt(const Result& result, int row, int column) {
  return std::string(PQgetvalue(result.get(), row, column),
                     static_cast<size_t>(PQgetlength(result.get(), row, column)));
}

// Covers the statements run on one connection during its life. Leaving the scope early, by a
// return or an exception, undoes them.
class Transaction {
 public:
  explicit Transaction(Connection& c) : c_(c) { Run(c_, "BEGIN"); }
  ~Transaction() {
    // Uses PQexec directly because Run can throw, which a destructor must not do. The outcome is
    // ignored.
    if (!done_) PQclear(PQexec(c_.conn, "ROLLBACK"));
  }
  void Commit() {
    Run(c_, "COMMIT");
    // Set only after COMMIT went through; if Run throws, the destructor still sends ROLLBACK.
    done_ = true;
  }

 private:
  Connection& c_;
  bool done_ = false;
};

class PostgresStore : public Store {
 public:
  explicit PostgresStore(const std::string& url)
      : connections_(kConnections, [url] { return std::make_unique<Connection>(url); }) {
    WithConnection([](Connection& c) {
      Transaction transaction(c);
      // Taken before the version is read and held until the transaction ends. A second server
      // starting at the same time waits here, then reads the version that the first one left.
      Run(c, "SELECT pg_advisory_xact_lock($1)", Parameters().Add(kMigrationLock));
      Run(c, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
      const Result found = Run(c, "SELECT version FROM schema_version");
      // A table without a row means a new database, counted as version 0, so all migrations apply.
      const int version = PQntuples(found.get()) ? static_cast<int>(IntAt(found, 0, 0)) : 0;
      if (version > kSchemaVersion)
        throw StoreError("the database holds a schema of version " + std::to_string(version) +
                         ", newer than this server's (" + std::to_string(kSchemaVersion) + ")");
      for (const Migration& migration : Migrations()) {
        // With version 2 stored, migrations 1 and 2 are skipped and 3 runs.
        if (migration.version <= version) continue;
        for (const char* sql : migration.postgres) Run(c, sql);
      }
      // Keeps the table at a single row: inserted the first time, updated from then on.
      if (version == 0)
        Run(c, "INSERT INTO schema_version (version) VALUES ($1)", Parameters().Add(kSchemaVersion));
      else
        Run(c, "UPDATE schema_version SET version = $1", Parameters().Add(kSchemaVersion));
      // PostgreSQL undoes table changes on rollback too, so a migration that fails halfway leaves
      // the old schema and the old version together.
      transaction.Commit();
      return 0;
    });
  }

  Stored Insert(const NewRun& run) override {
    return WithConnection([&](Connection& c) -> Stored {
      Transaction transaction(c);
      // The best score and level are stored in columns of their own, so that Rank and Table can
      // order runs in SQL without reading the verdict's JSON.
      const Best best = BestOf(run.verdict);
      const Result inserted =
          Run(c,
              "INSERT INTO runs (hash, name, submitted, game, format, best_score, best_level, verdict)"
              " VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (hash) DO NOTHING RETURNING id",
              Parameters().Add(run.hash).Add(run.name).Add(run.submitted).Add(run.verdict.game)
                  .Add(run.verdict.format).Add(best.score).Add(best.level).Add(VerdictJson(run.verdict)));
      // On a known hash, ON CONFLICT DO NOTHING raises no error and RETURNING gives no row, so an
      // empty result marks a duplicate.
      if (PQntuples(inserted.get()) == 0) {
        // Another server stored it meanwhile and has committed.
        const Result existing = Run(c, "SELECT id FROM runs WHERE hash = $1", Parameters().Add(run.hash));
        if (PQntuples(existing.get()) == 0) throw StoreError("a run with the same hash vanished");
        // Leaves without Commit; the rollback loses nothing, as no row was written. The false
        // tells the caller that the run was there already.
        return {IntAt(existing, 0, 0), false};
      }
      const int64_t id = IntAt(inserted, 0, 0);
      // Belongs to the same transaction as the row in runs, so other connections see the run and
      // its recording appear together.
      Run(c, "INSERT INTO recordings (run, bytes) VALUES ($1, $2)",
          Parameters().Add(id).AddBytes(run.recording));
      transaction.Commit();
      return {id, true};
    });
  }

  std::optional<int64_t> FindHash(const std::string& hash) override {
    return WithConnection([&](Connection& c) -> std::optional<int64_t> {
      const Result found = Run(c, "SELECT id FROM runs WHERE hash = $1", Parameters().Add(hash));
      if (PQntuples(found.get()) == 0) return std::nullopt;
      return IntAt(found, 0, 0);
    });
  }

  std::optional<StoredRun> Find(int64_t id) override {
    return WithConnection([&](Connection& c) -> std::optional<StoredRun> {
      const Result found = Run(c, "SELECT name, submitted, verdict, status, refused FROM runs WHERE id = $1",
                               Parameters().Add(id));
      if (PQntuples(found.get()) == 0) return std::nullopt;
      std::optional<Verdict> verdict = ParseVerdictJson(TextAt(found, 0, 2));
      // A stored verdict that does not parse is an error, kept apart from the empty answer for an
      // unknown id.
      if (!verdict) throw StoreError("the verdict of run " + std::to_string(id) + " cannot be read");
      StoredRun run{id, TextAt(found, 0, 0), IntAt(found, 0, 1), std::move(*verdict), std::nullopt};
      // The reason is read only for a run that is not verified; otherwise `refused` stays empty.
      if (TextAt(found, 0, 3) != "verified") run.refused = TextAt(found, 0, 4);
      return run;
    });
  }

  std::optional<std::string> Recording(int64_t id) override {
    return WithConnection([&](Connection& c) -> std::optional<std::string> {
      // Asks for the binary format, so the bytes arrive as stored and not in PostgreSQL's text
      // escaping.
      const Result found =
          Run(c, "SELECT bytes FROM recordings WHERE run = $1", Parameters().Add(id), true);
      if (PQntuples(found.get()) == 0) return std::nullopt;
      return TextAt(found, 0, 0);
    });
  }

  std::optional<int64_t> Rank(int64_t id) override {
    return WithConnection([&](Connection& c) -> std::optional<int64_t> {
      // One more than the number of verified runs that are better, where an equal score goes to
      // the lower id. With 500 for ids 3 and 7 and 400 for id 1, run 7 has rank 2 and run 1 rank
      // 3. A refused or unknown run yields no row, hence no rank.
      const Result found = Run(c,
                               "SELECT 1 + (SELECT COUNT(*) FROM runs AS o WHERE o.status = 'verified' AND"
                               " (o.best_score > r.best_score OR (o.best_score = r.best_score AND o.id < r.id)))"
                               " FROM runs AS r WHERE r.id = $1 AND r.status = 'verified'",
                               Parameters().Add(id));
      if (PQntuples(found.get()) == 0) return std::nullopt;
      return IntAt(found, 0, 0);
    });
  }

  std::vector<TableEntry> Table(int64_t offset, int64_t limit) override {
    return WithConnection([&](Connection& c) {
      // Sorts by the same rule as Rank; the id as second key settles ties, so that pages do not
      // overlap while the runs stay the same.
      const Result rows = Run(c,
                              "SELECT id, name, best_score, best_level, submitted FROM runs"
                              " WHERE status = 'verified' ORDER BY best_score DESC, id LIMIT $1 OFFSET $2",
                              Parameters().Add(limit).Add(offset));
      std::vector<TableEntry> entries;
      // Ranks continue across pages: with offset 20, row 0 gets rank 21.
      for (int row = 0; row < PQntuples(rows.get()); ++row)
        entries.push_back({offset + row + 1, IntAt(rows, row, 0), TextAt(rows, row, 1),
                           IntAt(rows, row, 2), IntAt(rows, row, 3), IntAt(rows, row, 4)});
      return entries;
    });
  }

  int64_t Count() override {
    return WithConnection(
        [&](Connection& c) { return IntAt(Run(c, "SELECT COUNT(*) FROM runs WHERE status = 'verified'"), 0, 0); });
  }

  std::vector<int64_t> Ids() override {
    return WithConnection([&](Connection& c) {
      // Takes refused runs too, unlike Table and Count.
      const Result rows = Run(c, "SELECT id FROM runs ORDER BY id");
      std::vector<int64_t> ids;
      for (int row = 0; row < PQntuples(rows.get()); ++row) ids.push_back(IntAt(rows, row, 0));
      return ids;
    });
  }

  bool SetRefused(int64_t id, const std::optional<std::string>& reason) override {
    return WithConnection([&](Connection& c) {
      // The two statements number their parameters differently: the id is $2 when there is a
      // reason and $1 when there is none. Accepting a run again also clears its old reason.
      const Result changed =
          reason ? Run(c, "UPDATE runs SET status = 'refused', refused = $1 WHERE id = $2",
                       Parameters().Add(*reason).Add(id))
                 : Run(c, "UPDATE runs SET status = 'verified', refused = NULL WHERE id = $1", Parameters().Add(id));
      // PQcmdTuples gives the number of changed rows as text; "0" means that no run has this id.
      return std::string(PQcmdTuples(changed.get())) != "0";
    });
  }

  bool Remove(int64_t id) override {
    return WithConnection([&](Connection& c) {
      // Both deletes stand or fall together, so a failure between them cannot leave a run without
      // its recording.
      Transaction transaction(c);
      Run(c, "DELETE FROM recordings WHERE run = $1", Parameters().Add(id));
      const Result removed = Run(c, "DELETE FROM runs WHERE id = $1", Parameters().Add(id));
      transaction.Commit();
      return std::string(PQcmdTuples(removed.get())) != "0";
    });
  }

  int SchemaVersion() override {
    return WithConnection([](Connection& c) {
      return static_cast<int>(IntAt(Run(c, "SELECT version FROM schema_version"), 0, 0));
    });
  }

  std::string Describe() const override { return "PostgreSQL"; }

 private:
  // Runs `work` on a connection; a connection lost on the way (the
  // database restarted) is dropped, and the work tried once more on a
  // new one.
  template <typename Work>
  auto WithConnection(Work work) -> decltype(work(std::declval<Connection&>())) {
    // The work may run twice, so a lambda must start afresh each time and keep nothing from the
    // first attempt. Borrow stands outside the try, so an error in opening a connection goes to
    // the caller at once.
    for (int attempt = 0;; ++attempt) {
      auto connection = connections_.Borrow();
      try {
        return work(*connection);
      } catch (const StoreError&) {
        // An error on a healthy connection, such as a bad statement, would only come again and is
        // passed on. A second loss is passed on as well, which ends the loop.
        if (PQstatus(connection->conn) == CONNECTION_OK || attempt > 0) throw;
        connection.Discard();
      }
    }
  }

  Connections<Connection> connections_;
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url) {
  return std::make_unique<PostgresStore>(url);
}

}  // namespace orv::server
