#pragma once
// httplib's server with its connections guarded against slow and greedy
// clients. The connections are accepted here, not by httplib: each is let
// in only while its client holds fewer than `per_client` open connections
// (else 429) and the whole server fewer than `threads` served plus as many
// waiting for a thread (else 503), both answered at once with Retry-After
// and without reading the request. A connection let in is served by one of
// `threads` threads through a stream of this file's own, which holds every
// request to a floor: a request may take `grace` before it has to keep up
// with `floor_rate` bytes a second, counted from its start, and must come
// whole within `request_time`; each read waits at most `read_timeout`, and
// the head (request line and headers) is at most `head_size`. A client
// that trickles its head or its body is cut off once it falls below the
// floor, a little after `grace`, while an honest one on a slow line goes
// through. Answers are held to the same floor from their first byte.
// httplib does the rest (parsing, routing, the handlers) through its
// process_request, which its servers are made to be extended by.

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/addresses.h"
#include "server/pool.h"

namespace orv::server {

struct ConnectionLimits {
  size_t threads = 64;       // connections served at once; as many again may wait
  size_t per_client = 16;    // open connections of one client (rate_limit.h's ClientOf)
  std::chrono::seconds grace{10};
  size_t floor_rate = 32 << 10;  // bytes a second
  std::chrono::seconds request_time{60};
  std::chrono::seconds read_timeout{10};  // each read, and each write
  std::chrono::seconds keep_alive{5};     // between requests
  size_t keep_alive_requests = 1000;
  size_t head_size = 64 << 10;
  int retry_seconds = 5;     // Retry-After of the refusals
  // Proxies (--trusted-proxy), which carry many clients: theirs are not
  // counted per client.
  Networks trusted;
  // Headers that the refusals carry besides their own (CORS), each line
  // ended by CR LF.
  std::string refusal_headers;
};

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(ConnectionLimits limits);
  ~GuardedServer() override;

  // Binds the address; the port taken (port 0 takes a free one), or -1.
  int Bind(const std::string& host, int port);
  // Accepts and serves until Stop(); returns when every connection is done.
  void Run();
  void Stop();

  // Called from a handler (or the logger) while it answers: the
  // connection ends after this answer, whatever the request asked; what
  // the client still sends (a body not read) is taken and thrown away for
  // a moment, so that the answer reaches it before the connection closes.
  static void EndAfterThisAnswer();
  // Whether the request being answered was cut off, below its floor or
  // with a head beyond its size (httplib answers 400 for what it read).
  enum class Cut { No, Slow, LargeHead };
  static Cut CutOff();

 private:
  class Stream;
  struct Lingering {
    int fd;
    std::chrono::steady_clock::time_point until;
  };

  void Accept();
  // Serves a connection let in; `client` is the one it counts for (none
  // for a proxy's).
  void Serve(int fd, const std::string& client);
  // Answers a connection that is not let in and closes it, after a moment
  // of reading what its client sends when `linger`.
  void Refuse(int fd, int status, const std::string& words, bool linger = true);
  // Hands a connection whose answer is out to the accepting thread, which
  // reads what is left until the client closes or a moment passes.
  void Linger(int fd);

  const ConnectionLimits limits_;
  int wake_ = -1;     // readable once the server stops
  int lingers_ = -1;  // readable when a connection was handed to linger
  int spare_ = -1;    // a descriptor kept to answer when there are none left
  mutable std::mutex mutex_;
  std::unordered_map<std::string, size_t> per_client_;
  size_t open_ = 0;
  std::vector<int> handed_;  // to linger, from the serving threads
  std::vector<Lingering>* lingering_ = nullptr;  // the accepting thread's, while it accepts
  std::unique_ptr<ConnectionThreads> threads_;
};

}  // namespace orv::server
