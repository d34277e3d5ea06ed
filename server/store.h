#pragma once
// Where the server keeps its runs: one interface, two ways of storing
// behind it with the same schema. SQLite in a file of the state folder by
// default (nothing to set up); PostgreSQL for a database URL, which
// several servers can share. The schema has a version, and opening a
// store brings it up to the server's (the migrations in store.cpp). Every
// statement binds its values as parameters; every change is one
// transaction, so that a killed server leaves a run stored whole or not
// at all.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/verdict.h"

namespace orv::server {

// The schema's version that this server works with.
constexpr int kSchemaVersion = 2;

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A verified run, to be stored.
struct NewRun {
  std::string hash;  // of the recording, as sent (SHA-256, hex)
  std::string name;  // UTF-8, as given
  int64_t submitted = 0;  // seconds since 1970 (UTC)
  Verdict verdict;
  std::string recording;
};

struct StoredRun {
  int64_t id = 0;
  std::string name;
  int64_t submitted = 0;
  Verdict verdict;  // as it was when the run was taken
  // Set when the run was refused on verifying it again (`orvantis-server
  // verify --mark`): the reason. Such a run is out of the table.
  std::optional<std::string> refused;
};

// A line of the table: a run's best game.
struct TableEntry {
  int64_t rank = 0, id = 0;
  std::string name;
  int64_t score = 0, level = 0, submitted = 0;
};

class Store {
 public:
  virtual ~Store() = default;

  // Stores the run in one transaction; its id, and whether it was new:
  // a run with the same hash that is there already (sent meanwhile, say
  // to another server) is left as it is and its id given.
  struct Stored {
    int64_t id = 0;
    bool inserted = false;
  };
  virtual Stored Insert(const NewRun& run) = 0;
  virtual std::optional<int64_t> FindHash(const std::string& hash) = 0;
  virtual std::optional<StoredRun> Find(int64_t id) = 0;
  virtual std::optional<std::string> Recording(int64_t id) = 0;
  // The rank of a stored run's best game among the verified ones: by
  // score, then by the order of submission. None for no such run, and
  // for a refused one.
  virtual std::optional<int64_t> Rank(int64_t id) = 0;
  // The ranked entries from `offset` on, at most `limit` of them; the
  // verified runs only, as Count counts.
  virtual std::vector<TableEntry> Table(int64_t offset, int64_t limit) = 0;
  virtual int64_t Count() = 0;
  // Every stored run, verified or refused, in the order of submission.
  virtual std::vector<int64_t> Ids() = 0;
  // Marks a run refused for `reason`, or (none) verified again; false
  // when there is no such run.
  virtual bool SetRefused(int64_t id, const std::optional<std::string>& reason) = 0;
  // Removes a run, its recording with it; false when there is none.
  virtual bool Remove(int64_t id) = 0;
  virtual int SchemaVersion() = 0;
  // "SQLite FILE" or "PostgreSQL", for the server's first lines.
  virtual std::string Describe() const = 0;
};

// The store of `database`: empty for SQLite in `state`/hall-of-fame.sqlite,
// a postgresql:// or postgres:// URL (libpq's own) for PostgreSQL, or
// sqlite:PATH. Opens it, makes the schema or migrates it to
// kSchemaVersion; throws StoreError with the reason when it cannot.
std::unique_ptr<Store> OpenStore(const std::string& database, const std::filesystem::path& state);

// ---- For the two ways of storing ----

// The statements that bring the schema from version - 1 to version, in
// each one's dialect.
struct Migration {
  int version;
  std::vector<const char*> sqlite, postgres;
};
const std::vector<Migration>& Migrations();

// The best game's score and level, as the table keeps them beside the
// verdict.
struct Best {
  int64_t score, level;
};
Best BestOf(const Verdict& verdict);

std::unique_ptr<Store> OpenSqliteStore(const std::filesystem::path& file);
std::unique_ptr<Store> OpenPostgresStore(const std::string& url);

}  // namespace orv::server
