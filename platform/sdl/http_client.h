#pragma once
// HTTP requests of the desktop's host side (sending a run to the world hall
// of fame), through Debian's libcurl, loaded when it is first needed (the
// game does not link it): http:// and https:// only, TLS with the system's
// certificates, no redirects followed, a time limit on the connection and
// on the whole request. What went wrong without an answer is said in
// words, never as libcurl's own message.

#include <string>

namespace orv {

struct HttpRequest {
  std::string method = "GET";  // GET or POST
  std::string url;
  std::string body;            // sent with POST
  std::string content_type = "application/octet-stream";
  int connect_seconds = 10;    // to make the connection
  int total_seconds = 30;      // for the whole request, the answer read
};

struct HttpAnswer {
  int status = 0;        // the answer's status; 0 when none came
  std::string body;
  std::string failure;   // when none came: why, in words
};

// Empty when requests can be made here; otherwise why not, in words (the
// library cannot be loaded). The first call loads it.
std::string HttpUnavailable();

// Sends the request and waits for its answer (or the time limit).
HttpAnswer SendHttp(const HttpRequest& request);

// `reference` (an absolute address, or a path such as "/play/?watch=3")
// resolved against the absolute address `base`; empty when either is not
// an address, or when no requests can be made here.
std::string ResolveUrl(const std::string& base, const std::string& reference);

// `text` with every byte that may not stand in a query's value as %XX;
// empty when no requests can be made here.
std::string EscapeForQuery(const std::string& text);

}  // namespace orv
