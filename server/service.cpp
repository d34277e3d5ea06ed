// The server's HTTP interface and page (service.h).

#include "server/service.h"

#include <openssl/evp.h>

#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>
#include <regex>

#include "server/names.h"
#include "server/page.h"
#include "server/verdict.h"

namespace orv::server {

namespace {

using nlohmann::json;
using Handled = httplib::Server::HandlerResponse;

// The text a recording must begin with. AdmitSubmission also passes it in place of a body, to have
// the query and name checked before the real body has come.
constexpr std::string_view kRecordingStart = "orvantis-recording ";
constexpr const char* kJsonType = "application/json";
// Until a full queue of verdicts has room again, a guess: a few verdicts' time.
constexpr int kBusyRetrySeconds = 5;

// Writes compact JSON. Bytes that are not valid UTF-8 are replaced, where the library's default
// would throw in the middle of an answer.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// `name` is left out when the game has none, rather than sent as null, so a reader must allow for
// its absence.
json GameJson(const PlayedGame& game) {
  json each = {{"score", game.score}, {"level", game.level}, {"kills", game.kills},
               {"bombs", game.bombs}, {"seconds", game.seconds}};
  if (game.name) each["name"] = *game.name;
  return each;
}

void Log(const std::string& line) { std::cerr << "orvantis-server: " << line << std::endl; }

// The errors that httplib answers by itself, in words.
std::string WordsOf(int status) {
  switch (status) {
    case 400: return "the request is not well formed";
    case 404: return "there is nothing here";
    case 408: return "the request did not come in time";
    case 413: return "the request is too large";
    case 414: return "the address is too long";
    case 416: return "the range asked for is not there";
    case 431: return "the request's head is too large";
    default: return "the request failed (" + std::to_string(status) + ")";
  }
}

// substr stops at the end of a shorter text, which then simply compares unequal; no length check
// is needed.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// Turns each byte into two digits, high half first: 0xa7 gives 10 and 7, so "a7". SHA-256 has 32
// bytes, which makes 64 digits. Submit uses the result as the key by which it finds a recording
// sent before.
std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) hex.append(1, kHex[digest[i] >> 4]).append(1, kHex[digest[i] & 15]);
  return hex;
}

// `retry_after` goes both into the body and into the Answer, from which Give makes the Retry-After
// header. Zero leaves it out of both.
Answer ErrorAnswer(int status, const std::string& words, int retry_after) {
  json body = {{"error", words}};
  if (retry_after > 0) body["retry_after"] = retry_after;
  return {status, Dump(body), retry_after};
}

// The 422 has its reason under "refused", not "error", so that a client can tell a recording that
// was turned down from a request that was wrong or a server that failed.
static Answer Refused(const std::string& reason) { return {422, Dump(json{{"refused", reason}}), 0}; }

// Returns nothing when the submission may go on. The query and name come before the body, so the
// same function serves AdmitSubmission, which has no body yet, and Service::Submit, which has the
// whole. `name` is set as soon as the name passes, even if the body is then refused.
std::optional<Answer> CheckSubmission(std::string_view target, std::string_view body, std::string& name) {
  const auto query = ParseQuery(QueryOf(target));
  if (!query) return ErrorAnswer(400, "the address's query is not well formed");
  bool repeated = false;
  const std::optional<std::string> given = OneValue(*query, "name", repeated);
  if (!given) return ErrorAnswer(400, "a run is sent with its name: /api/v1/runs?name=NAME");
  if (repeated) return ErrorAnswer(400, "a run has one name");
  if (std::optional<std::string> problem = NameProblem(*given)) return ErrorAnswer(400, *problem);
  name = *given;
  if (body.empty()) return ErrorAnswer(400, "no recording was sent: the body is empty");
  if (!StartsWith(body, kRecordingStart)) return Refused("this is not a recording of a run of Orvantis");
  return std::nullopt;
}

// Needs a verdict with at least one game, as the best one is read by its index. That game appears
// twice: in its place in "games", and again as "best" with its index under "game". The caller
// supplies the rank.
std::string RunJson(const StoredRun& run, int64_t rank) {
  const Verdict& verdict = run.verdict;
  json games = json::array();
  for (const PlayedGame& game : verdict.games) games.push_back(GameJson(game));
  const size_t best = verdict.best();
  json best_game = GameJson(verdict.games[best]);
  best_game["game"] = best;
  const std::string id = std::to_string(run.id);
  return Dump(json{{"id", run.id},
                   {"name", run.name},
                   {"submitted", TimeOf(run.submitted)},
                   {"status", "verified"},
                   {"game", verdict.game},
                   {"format", verdict.format},
                   {"ended", verdict.ended},
                   {"games", std::move(games)},
                   {"best", std::move(best_game)},
                   {"rank", rank},
                   {"url", WatchUrl(run.id)},
                   {"recording", "/api/v1/runs/" + id + "/recording"}});
}

// Sorts the sandbox's result into an answer. `verdict` is filled only for a run that was verified,
// and the 201 with an empty body is then just a placeholder: Submit tests `verdict` and builds the
// real answer after storing.
Answer AnswerOfVerdict(const SandboxResult& result, std::optional<Verdict>& verdict) {
  switch (result.end) {
    case SandboxResult::End::NotStarted:
      // The one case here that is the server's own trouble and not the recording's, hence 500 and
      // not 422. The reason stays out of the answer; Submit logs it.
      return ErrorAnswer(500, "the server cannot verify runs now");
    case SandboxResult::End::OverLimit:
      return Refused("the run is too long to verify");
    case SandboxResult::End::Signalled:
      return Refused("the run could not be verified: the game's replay of it failed");
    case SandboxResult::End::Exited:
      break;
  }
  // A normal exit does not yet mean a verdict: the exit status and output are read together, and
  // what cannot be read is refused like a crash of the replay.
  std::optional<Verdict> read = ReadVerdict(result.status, result.output);
  if (!read) return Refused("the run could not be verified: the game's replay of it failed");
  if (read->refused) return Refused(*read->refused);
  verdict = std::move(read);
  return {201, "", 0};
}

// ---- HTTP ----

class Service::Http {
 public:
  Http(Service& service) : service_(service) {}

  // Sets the handlers that a request passes through: Route first, then the mount point or Submit
  // for what Route leaves, then the error handler for failures. The handlers keep `this`, so this
  // object must live for as long as the server answers.
  void Configure(httplib::Server& server) {
    const ServiceSettings& settings = service_.settings_;
    server.set_payload_max_length(kMaxBody);
    // A client that sends "Expect: 100-continue" holds its body back until told to go on. Refusing
    // here spares it from sending one that would be turned down; 100 lets it proceed.
    server.set_expect_100_continue_handler([](const httplib::Request& req, httplib::Response& res) {
      if (BodyTooLarge(req) || req.has_header("Transfer-Encoding")) {
        Give(res, ErrorAnswer(413, TooLargeWords()));
        res.set_header("Connection", "close");
        return 413;
      }
      return 100;
    });
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      return Route(req, res);
    });
    server.Post("/api/v1/runs", [this](const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& reader) { Submit(req, res, reader); });
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& res) {
          // A request cut off while its head came is not a malformed one.
          if (const GuardedServer::Cut cut = GuardedServer::CutOff(); cut != GuardedServer::Cut::No && res.body.empty()) {
            res.status = cut == GuardedServer::Cut::Slow ? 408 : 431;
            res.set_header("Connection", "close");
          }
          // Every error is JSON, also those httplib answers itself.
          if (!res.body.empty()) return Handled::Unhandled;
          Give(res, ErrorAnswer(res.status, WordsOf(res.status)));
          return Handled::Handled;
        }));
    // httplib goes on reading a connection after an answer that says
    // "Connection: close" when the request did not say so; for an answer
    // given before the body was read, that would read the body as the next
    // requests. The connection ends after such an answer instead.
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
      if (res.get_header_value("Connection") == "close" && req.get_header_value("Connection") != "close")
        GuardedServer::EndAfterThisAnswer();
    });
    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
      // set_header adds a header rather than replacing it, so without this test the answers that
      // went through Route would carry it twice. It is for those that ended before Route.
      if (!res.has_header("X-Content-Type-Options")) res.set_header("X-Content-Type-Options", "nosniff");
    });
    // Browsers compile WebAssembly while it loads only from this type, and with "nosniff" they
    // refuse scripts whose type is not a JavaScript one.
    server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    server.set_file_extension_and_mimetype_mapping("js", "text/javascript");
    if (!settings.site.empty()) {
      // "no-cache" lets a browser keep the files but makes it ask before using them again, so a
      // new build in the folder is picked up.
      const httplib::Headers headers = {{"Cache-Control", "no-cache"}};
      server.set_mount_point("/play/", settings.site.string(), headers);
    }
  }

 private:
  // A missing length is not too large here; AdmitSubmission refuses it on its own with 411. A
  // length that is no number or beyond 2^60 counts as too large, and the bound keeps the
  // conversion to size_t within range.
  static bool BodyTooLarge(const httplib::Request& req) {
    if (!req.has_header("Content-Length")) return false;
    const std::optional<int64_t> length =
        ParseCount(req.get_header_value("Content-Length"), int64_t{1} << 60);
    return !length || static_cast<size_t>(*length) > kMaxBody;
  }
  // Shifting by 20 divides by 1048576, bytes to whole MiB: 16777216 would give 16. The limit
  // should therefore be a whole number of MiB for the text to be exact.
  static std::string TooLargeWords() {
    return "a recording is at most " + std::to_string(kMaxBody >> 20) + " MiB";
  }
  // Tells whether bytes of a body follow the head. If Route answers without reading them, they
  // would be taken for the next request, so the connection has to be closed.
  static bool HasBody(const httplib::Request& req) {
    return req.has_header("Transfer-Encoding") ||
           (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
  }

  static void Give(httplib::Response& res, const Answer& answer, const char* type = kJsonType) {
    res.status = answer.status;
    res.set_content(answer.json, type);
    if (answer.retry_after > 0) res.set_header("Retry-After", std::to_string(answer.retry_after));
  }

  // Called first in Route, so that refusals have these headers too; without them a page of the
  // allowed origin could not read why it was refused. For a single origin, Vary keeps caches from
  // treating the answer as the same for all.
  void Headers(const httplib::Request& req, httplib::Response& res) const {
    res.set_header("X-Content-Type-Options", "nosniff");
    const std::string& origin = service_.settings_.allow_origin;
    if (!origin.empty() && StartsWith(req.path, "/api/")) {
      res.set_header("Access-Control-Allow-Origin", origin);
      res.set_header("Access-Control-Expose-Headers", "Retry-After");
      if (origin != "*") res.set_header("Vary", "Origin");
    }
  }

  // Every request but a submission's body and the site's files is answered
  // here, before httplib reads any body.
  Handled Route(const httplib::Request& req, httplib::Response& res) {
    Headers(req, res);
    const std::string& path = req.path;
    const bool get = req.method == "GET" || req.method == "HEAD";
    // Without an allowed origin OPTIONS is a method like any other, and gets the 405 below.
    const bool preflight = req.method == "OPTIONS" && !service_.settings_.allow_origin.empty();
    // A 405 has to name the methods that would work, so the same text goes into the Allow header
    // and the words. It returns Handled, which lets the callers end with it in one step.
    auto only = [&](const char* allowed) {
      res.set_header("Allow", allowed);
      Give(res, ErrorAnswer(405, std::string("the methods answered here: ") + allowed));
      if (HasBody(req)) res.set_header("Connection", "close");
      return Handled::Handled;
    };
    std::smatch match;
    // Static, so the patterns are compiled once and not per request. At most 18 digits are let
    // through: the largest, 999999999999999999, fits in 64 bits, so the stoll below cannot
    // overflow. Longer numbers get the 404 at the end.
    static const std::regex kRun("/api/v1/runs/([0-9]{1,18})"), kRecording("/api/v1/runs/([0-9]{1,18})/recording");

    if (path == "/api/v1/runs") {
      if (preflight) return Preflight(res, "POST");
      if (req.method != "POST") return only("POST");
      return AdmitSubmission(req, res);
    }
    if (path == "/" || path == "/index.html") {
      if (!get) return only("GET, HEAD");
      return Page(res);
    }
    if (path == "/api/v1/table") {
      if (preflight) return Preflight(res, "GET");
      if (!get) return only("GET, HEAD");
      return Table(req, res);
    }
    if (std::regex_match(path, match, kRun) || std::regex_match(path, match, kRecording)) {
      if (preflight) return Preflight(res, "GET");
      if (!get) return only("GET, HEAD");
      const int64_t id = std::stoll(match[1].str());
      // Looks at what follows the digits. In "/api/v1/runs/42/recording" they end at position 15
      // and "/recording" is left; in "/api/v1/runs/42" nothing is. `match` points into `path`,
      // which must not change before this.
      return StartsWith(std::string_view(path).substr(match[1].second - path.begin()), "/recording")
                 ? Recording(res, id)
                 : Run(res, id);
    }
    if (StartsWith(path, "/play/") && !service_.settings_.site.empty()) {
      if (!get) return only("GET, HEAD");
      return Handled::Unhandled;  // the site's files, from the mount point
    }
    if (path == "/play") {
      if (!get) return only("GET, HEAD");
      res.status = 301;
      // The slash matters: from "/play" a page's relative links would resolve against "/", and its
      // files would not be found.
      res.set_header("Location", "/play/");
      return Handled::Handled;
    }
    Give(res, ErrorAnswer(404, "there is nothing at " + path));
    if (HasBody(req)) res.set_header("Connection", "close");
    return Handled::Handled;
  }

  Handled Preflight(httplib::Response& res, const char* methods) {
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", methods);
    res.set_header("Access-Control-Allow-Headers", "Content-Type");
    // The browser may reuse this permission for 86400 seconds, a day, though many cap it lower. A
    // change of the allowed methods or headers can take that long to be noticed.
    res.set_header("Access-Control-Max-Age", "86400");
    return Handled::Handled;
  }

  // What is checked before the body is read: that its length is told (so
  // that a body above the limit is refused before it is read, and no
  // chunked body has to be cut off half read), its size, the name and the
  // address's rate (a request refused for its name costs nothing). Refused ones close the connection, so that their
  // bodies are never read.
  Handled AdmitSubmission(const httplib::Request& req, httplib::Response& res) {
    // The chain stops at the first refusal, and the order counts: Take, which uses up some of the
    // address's rate, comes last. A wait above 0 means that the address must hold off for that
    // many seconds.
    std::optional<Answer> refused;
    std::string name;
    if (!req.has_header("Content-Length") || req.has_header("Transfer-Encoding"))
      refused = ErrorAnswer(411, "a recording is sent with its length (Content-Length)");
    else if (BodyTooLarge(req)) refused = ErrorAnswer(413, TooLargeWords());
    else if (req.get_header_value("Content-Length") == "0")
      refused = ErrorAnswer(400, "no recording was sent: the body is empty");
    else if (std::optional<Answer> bad = CheckSubmission(req.target, kRecordingStart, name))
      refused = bad;
    else if (int wait = service_.rate_.Take(service_.ClientAddress(req)); wait > 0)
      refused = ErrorAnswer(429, "too many runs sent from here; try again in " + std::to_string(wait) + " s", wait);
    // Unhandled hands the request on to the POST handler, which reads the body. `name` is dropped
    // here; Service::Submit takes it from the address again.
    if (!refused) return Handled::Unhandled;
    Give(res, *refused);
    res.set_header("Connection", "close");
    return Handled::Handled;
  }

  // The body is read here; one that falls below the connection's floor
  // (guarded_server.h) ends the read.
  void Submit(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    std::string body;
    bool too_large = false;
    const bool read = reader([&](const char* data, size_t size) {
      // Tested before the append, so `body` never grows past the limit even for a moment.
      // Returning false ends the read, which makes `read` false as well; `too_large` then tells
      // 413 from 408.
      if (body.size() + size > kMaxBody) {
        too_large = true;
        return false;
      }
      body.append(data, size);
      return true;
    });
    if (too_large || !read) {
      Give(res, too_large ? ErrorAnswer(413, TooLargeWords())
                          : ErrorAnswer(408, "the recording did not come in time"));
      res.set_header("Connection", "close");
      return;
    }
    // `body` is moved, not copied, and Service::Submit moves it on into the stored run.
    Give(res, service_.Submit(req.target, std::move(body), service_.ClientAddress(req)));
  }

  Handled Page(httplib::Response& res) {
    return Guarded(res, [&] {
      res.set_content(HallOfFamePage(service_.store_.Table(0, kMaxTableLimit), service_.store_.Count()),
                      "text/html; charset=utf-8");
      res.set_header("Content-Security-Policy", PagePolicy());
      res.set_header("Cache-Control", "no-cache");
      res.set_header("Referrer-Policy", "no-referrer");
    });
  }

  Handled Table(const httplib::Request& req, httplib::Response& res) {
    const auto query = ParseQuery(QueryOf(req.target));
    if (!query) {
      Give(res, ErrorAnswer(400, "the address's query is not well formed"));
      return Handled::Handled;
    }
    int64_t offset = 0, limit = kMaxTableLimit;
    // A known key with a number that cannot be read falls through to the else, just like an
    // unknown key, and gets the 400. If a key is repeated, the last value holds.
    for (const auto& [key, value] : *query) {
      std::optional<int64_t> number;
      if (key == "offset" && (number = ParseCount(value, int64_t{1} << 40))) offset = *number;
      else if (key == "limit" && (number = ParseCount(value, kMaxTableLimit))) limit = *number;
      else {
        Give(res, ErrorAnswer(400, "the table takes offset=N and limit=M (M at most " +
                                       std::to_string(kMaxTableLimit) + ")"));
        return Handled::Handled;
      }
    }
    return Guarded(res, [&] {
      // The entries are complete before the answer is given, so a store that throws halfway leads
      // to the 500 and not to a partial table.
      json entries = json::array();
      for (const TableEntry& e : service_.store_.Table(offset, limit))
        entries.push_back({{"rank", e.rank}, {"id", e.id}, {"name", e.name}, {"score", e.score},
                           {"level", e.level}, {"submitted", TimeOf(e.submitted)}, {"url", WatchUrl(e.id)}});
      Give(res, {200,
                 Dump(json{{"offset", offset}, {"limit", limit}, {"total", service_.store_.Count()},
                           {"entries", std::move(entries)}}),
                 0});
      res.set_header("Cache-Control", "no-cache");
    });
  }

  Handled Run(httplib::Response& res, int64_t id) {
    return Guarded(res, [&] {
      const std::optional<StoredRun> run = service_.store_.Find(id);
      // The rank is a second question to the store, and the run may have been removed in between.
      // A run without a rank is therefore answered as missing too, rather than shown with none.
      const std::optional<int64_t> rank = run ? service_.store_.Rank(id) : std::nullopt;
      if (!run || !rank) return Give(res, ErrorAnswer(404, "there is no run " + std::to_string(id)));
      Give(res, {200, RunJson(*run, *rank), 0});
      res.set_header("Cache-Control", "no-cache");
    });
  }

  Handled Recording(httplib::Response& res, int64_t id) {
    return Guarded(res, [&] {
      std::optional<std::string> recording = service_.store_.Recording(id);
      if (!recording) return Give(res, ErrorAnswer(404, "there is no run " + std::to_string(id)));
      res.status = 200;
      res.set_content(std::move(*recording), "application/octet-stream");
      res.set_header("Content-Disposition", "attachment; filename=\"orvantis-run-" + std::to_string(id) + ".rec\"");
      // A recording may be kept by browsers and shared caches for a day without asking, unlike the
      // table and a run's JSON, whose ranks change as others are added.
      res.set_header("Cache-Control", "public, max-age=86400");
    });
  }

  // A store that fails answers 500, and the server goes on.
  template <typename Work>
  Handled Guarded(httplib::Response& res, Work work) {
    // Runs `work`, which fills in `res` itself, and reports the request as handled either way. If
    // it throws, Give puts the 500 over the status and body it may have set; the details go to the
    // log and not to the client.
    try {
      work();
    } catch (const std::exception& e) {
      Log(std::string("the store failed: ") + e.what());
      Give(res, ErrorAnswer(500, "the store failed; try again later"));
    }
    return Handled::Handled;
  }

  Service& service_;
};

// The connections' limits, with the headers that a page of another
// origin needs to read a refusal.
static ConnectionLimits ConnectionsOf(const ServiceSettings& settings) {
  // Works on a copy: the proxies and headers are set on top of the limits that came with the
  // settings. The header text goes out as it stands, so each line has to end in "\r\n".
  ConnectionLimits limits = settings.connections;
  limits.trusted = settings.trusted_proxies;
  if (!settings.allow_origin.empty())
    limits.refusal_headers = "Access-Control-Allow-Origin: " + settings.allow_origin +
                             "\r\nAccess-Control-Expose-Headers: Retry-After\r\n";
  return limits;
}

// The members read `settings_` and not the parameter, which has been moved from, so `settings_`
// must be declared before them. Http gets the service while it is still being built and just keeps
// the reference; Configure, which reads the settings, waits for the body.
Service::Service(Store& store, ServiceSettings settings)
    : store_(store),
      settings_(std::move(settings)),
      places_(settings_.verdict_places, settings_.verdict_queue),
      rate_(settings_.burst, settings_.refill),
      http_(std::make_unique<Http>(*this)),
      server_(std::make_unique<GuardedServer>(ConnectionsOf(settings_))) {
  // Done before requests are answered, when no verdict of this server can be running. Two servers
  // must not share a scratch folder: the second would delete the folders the first is using.
  ClearScratch(settings_.scratch);
  http_->Configure(*server_);
}

// Defined here, where Http is a complete type, because deleting it through its unique_ptr needs
// that.
Service::~Service() = default;

int Service::Bind(const std::string& host, int port) { return server_->Bind(host, port); }

void Service::Run() { server_->Run(); }

void Service::Stop() { server_->Stop(); }

// The header may occur several times, and the values are gathered in the order they came. Whether
// they count at all is decided by ForwardedClient from the connection's own address and the
// trusted proxies. The result is used for the rate and the log.
std::string Service::ClientAddress(const httplib::Request& req) const {
  std::vector<std::string> forwarded;
  const size_t count = req.get_header_value_count("X-Forwarded-For");
  for (size_t i = 0; i < count; ++i) forwarded.push_back(req.get_header_value("X-Forwarded-For", i));
  return ForwardedClient(req.remote_addr, forwarded, settings_.trusted_proxies);
}

// Takes a submission from its checks to the stored run: look for the same recording, get a place,
// replay it in the sandbox, then store it and answer from what the store holds. `body` comes by
// value so that it can be moved into the store's record at the end.
Answer Service::Submit(std::string_view target, std::string body, const std::string& address) {
  std::string name;
  // Repeats the checks made before the body came, as this is where the name is taken from, and now
  // also looks at the real body.
  if (std::optional<Answer> refused = CheckSubmission(target, body, name)) return *refused;
  try {
    const std::string hash = Sha256Hex(body);
    // The same bytes sent again get the run already stored, with 200 and without another replay;
    // the new name is ignored. If that run cannot be read back, the submission goes on as a new
    // one.
    if (const std::optional<int64_t> id = store_.FindHash(hash)) {
      const std::optional<StoredRun> run = store_.Find(*id);
      const std::optional<int64_t> rank = store_.Rank(*id);
      if (run && rank) return {200, RunJson(*run, *rank), 0};
    }
    // Limits how many replays run and wait at once. Without a place the client is told to try
    // again after kBusyRetrySeconds, and nothing is stored.
    std::optional<VerdictPlaces::Place> place = places_.Enter();
    if (!place) return ErrorAnswer(503, "the server is busy verifying runs; try again soon", kBusyRetrySeconds);
    const SandboxResult result =
        RunSandboxed(settings_.game, {"--replay", "run.rec", "--headless", "--verdict"},
                     {{"run.rec", body}}, settings_.scratch, settings_.limits);
    // Given back as soon as the replay is over, so that a waiting submission need not wait for the
    // store as well. An exception before this point gives it back through the destructor.
    place.reset();
    std::optional<Verdict> verdict;
    const Answer answer = AnswerOfVerdict(result, verdict);
    if (!verdict) {
      if (result.end == SandboxResult::End::NotStarted) Log("no verdict: " + result.error);
      else Log("refused a run from " + address + ": " + answer.json);
      return answer;
    }
    // The verdict and body are moved from here, so neither may be used below. The hash had to be
    // taken from the body before this.
    NewRun run{hash, name, static_cast<int64_t>(std::time(nullptr)), std::move(*verdict), std::move(body)};
    // The replay takes time, and the same recording may have been stored meanwhile by another
    // request. `inserted` is then false, and the answer is 200 with the run that was kept, as for
    // the duplicate found earlier.
    const Store::Stored stored = store_.Insert(run);
    const std::optional<StoredRun> kept = store_.Find(stored.id);
    const std::optional<int64_t> rank = store_.Rank(stored.id);
    // The answer is made from what the store gives back, not from `run`, so the client sees the
    // run as kept. The run may be gone again by now, hence the check.
    if (!kept || !rank) return ErrorAnswer(500, "the run was stored but cannot be read back");
    if (stored.inserted) Log("run " + std::to_string(stored.id) + " verified and stored, from " + address);
    return {stored.inserted ? 201 : 200, RunJson(*kept, *rank), 0};
  } catch (const std::exception& e) {
    // The exception's text goes to the log alone; the client gets general words and a 500, and the
    // server goes on with other requests.
    Log(std::string("the store failed: ") + e.what());
    return ErrorAnswer(500, "the store failed; try again later");
  }
}

}  // namespace orv::server
