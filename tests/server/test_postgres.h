#pragma once
// A real PostgreSQL of the test's own: Debian's initdb and postgres,
// started in a temporary folder and spoken to on a unix socket there,
// never a system service. PostgreSQL refuses to run as root, so a test
// run as root runs it as the user nobody. Each test gets a database of
// its own.

#include <string>

namespace orv {

class TestPostgres {
 public:
  // The one of this test process, started when first asked for; null,
  // with the reason in `why_not`, where it cannot start.
  static TestPostgres* Get(std::string& why_not);
  ~TestPostgres();

  // A fresh, empty database: its URL for --database.
  std::string NewDatabase();

 private:
  TestPostgres() = default;
  std::string Start();

  std::string folder_;
  int pid_ = -1;
  int databases_ = 0;
};

}  // namespace orv
