#pragma once
// The server's HTTP interface (JSON under /api/v1/), its page at / and the
// browser build under /play/:
//
//   POST /api/v1/runs?name=NAME   the recording as the body: 201 with the
//                                 verified run, 200 with the run stored
//                                 before for the same recording, 422
//                                 {"refused": REASON}
//   GET  /api/v1/runs/ID          the run: name, date, status, games, best
//                                 game and rank
//   GET  /api/v1/runs/ID/recording   the recording as it was sent
//   GET  /api/v1/table?offset=N&limit=M   the ranked entries (limit at most 100)
//   GET  /                        the page: the top 100
//   GET  /play/...                the browser build (--site)
//
// Every error is JSON {"error": WORDS}; 429 and 503 say when to come back
// (Retry-After, and "retry_after" in seconds). No other method is
// answered (405), and nothing over HTTP changes or removes a stored run.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/guarded_server.h"
#include "server/pool.h"
#include "server/rate_limit.h"
#include "server/sandbox.h"
#include "server/store.h"

namespace orv::server {

// The largest recording taken: far more than an hour of play.
constexpr size_t kMaxBody = size_t{4} << 20;
// The most entries of the table in one answer, and on the page.
constexpr int64_t kMaxTableLimit = 100;

struct ServiceSettings {
  std::filesystem::path game, site, scratch;
  std::string allow_origin;
  size_t verdict_places = 4, verdict_queue = 16;
  // Submissions of one address: `burst` at once, then one every `refill`.
  int burst = 6;
  std::chrono::seconds refill{10};
  SandboxLimits limits;
  // The connections: how many at once and of one client, and the floor
  // that each request is held to (guarded_server.h).
  ConnectionLimits connections;
  // The proxies whose X-Forwarded-For tells who their clients are.
  Networks trusted_proxies;
};

// An answer of the interface: its status, its JSON, and a Retry-After.
struct Answer {
  int status = 200;
  std::string json;
  int retry_after = 0;
};

// What a submission's address and body say before any verdict: none when
// the run may be verified, else the answer that refuses it at once (a bad
// name, a body that is no recording). Shared with the fuzz target.
std::optional<Answer> CheckSubmission(std::string_view target, std::string_view body, std::string& name);

// The SHA-256 of `bytes`, in hex: a recording's identity.
std::string Sha256Hex(std::string_view bytes);

// The JSON of a stored run, as the interface shows it.
std::string RunJson(const StoredRun& run, int64_t rank);

// The answer for the game's output on a recording: `result` of the
// sandboxed verdict. Accepted verdicts come back in `verdict`.
Answer AnswerOfVerdict(const SandboxResult& result, std::optional<Verdict>& verdict);

Answer ErrorAnswer(int status, const std::string& words, int retry_after = 0);

class Service {
 public:
  Service(Store& store, ServiceSettings settings);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Binds the address; the port taken (port 0 takes a free one), or -1.
  int Bind(const std::string& host, int port);
  // Answers until Stop().
  void Run();
  void Stop();

  // A submission whose body was read whole, from the client at `address`.
  Answer Submit(std::string_view target, std::string body, const std::string& address);

  // Who sent `req`: its peer, or the client that a trusted proxy names.
  std::string ClientAddress(const httplib::Request& req) const;

 private:
  class Http;
  Store& store_;
  ServiceSettings settings_;
  VerdictPlaces places_;
  RateLimit rate_;
  std::unique_ptr<Http> http_;
  std::unique_ptr<GuardedServer> server_;
};

}  // namespace orv::server
