// HTTP through libcurl, loaded only when a request is first made (most
// starts of the game send nothing, and libcurl with the libraries it needs
// would take a good part of the time to the window's first frame): one
// easy handle a request, the answer gathered in memory, libcurl's
// failures put in words.

#include "platform/sdl/http_client.h"

// libcurl's types and constants; its functions are looked up in the
// library once it is loaded.
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <memory>

namespace orv {

namespace {

constexpr const char* kCurlLibrary = "libcurl.so.4";

// The functions of libcurl that the requests use, with the types of
// libcurl's own declarations.
struct CurlFunctions {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_escape) easy_escape = nullptr;
  decltype(&curl_free) free = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_set) url_set = nullptr;
  decltype(&curl_url_get) url_get = nullptr;
  decltype(&curl_url_cleanup) url_cleanup = nullptr;
};

struct LoadedCurl {
  CurlFunctions functions;
  std::string failure;  // why it cannot be used; empty when it can
};

// `function` looked up by `name`; false when the library has none.
template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  void* address = ::dlsym(library, name);
  function = reinterpret_cast<Function>(address);
  return address != nullptr;
}

// Loads libcurl and starts it. The library stays loaded to the end of the
// program: libcurl and its TLS library are not made to be unloaded.
LoadedCurl LoadCurl() {
  LoadedCurl loaded;
  void* library = ::dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = ::dlerror();
    loaded.failure = "sending runs needs libcurl (package libcurl4), and it cannot be loaded here";
    if (why) loaded.failure.append(" (").append(why).append(")");
    return loaded;
  }
  CurlFunctions& f = loaded.functions;
  const char* missing = nullptr;
  auto find = [&](const char* name, auto& function) {
    if (!missing && !Find(library, name, function)) missing = name;
  };
  find("curl_global_init", f.global_init);
  find("curl_easy_init", f.easy_init);
  find("curl_easy_setopt", f.easy_setopt);
  find("curl_easy_perform", f.easy_perform);
  find("curl_easy_getinfo", f.easy_getinfo);
  find("curl_easy_cleanup", f.easy_cleanup);
  find("curl_easy_escape", f.easy_escape);
  find("curl_free", f.free);
  find("curl_slist_append", f.slist_append);
  find("curl_slist_free_all", f.slist_free_all);
  find("curl_url", f.url);
  find("curl_url_set", f.url_set);
  find("curl_url_get", f.url_get);
  find("curl_url_cleanup", f.url_cleanup);
  if (missing) {
    loaded.failure = std::string("sending runs needs libcurl 7.85 or newer (package libcurl4); the ")
                         .append(kCurlLibrary).append(" here has no ").append(missing);
    return loaded;
  }
  if (f.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    loaded.failure = "no request can be made here (libcurl did not start)";
  return loaded;
}

// libcurl, loaded and started by the first caller (once, whichever thread).
const LoadedCurl& Curl() {
  static const LoadedCurl loaded = LoadCurl();
  return loaded;
}

// The functions of a libcurl that loaded and started; none otherwise.
const CurlFunctions* CurlIfLoaded() {
  const LoadedCurl& curl = Curl();
  return curl.failure.empty() ? &curl.functions : nullptr;
}

// Anything larger is no answer of the world hall of fame.
constexpr size_t kLargestAnswer = 4u << 20;

// The deleters run only on what a loaded libcurl made.
struct UrlDeleter {
  void operator()(CURLU* url) const { Curl().functions.url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

struct EasyDeleter {
  void operator()(CURL* easy) const { Curl().functions.easy_cleanup(easy); }
};

struct ListDeleter {
  void operator()(curl_slist* list) const { Curl().functions.slist_free_all(list); }
};

std::string Part(const CurlFunctions& curl, CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl.url_get(url, part, &text, 0) != CURLUE_OK || !text) return "";
  std::string out = text;
  curl.free(text);
  return out;
}

// "example.org:8080", as the address names its server.
std::string ServerOf(const CurlFunctions& curl, const std::string& address) {
  Url url(curl.url());
  if (!url || curl.url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return address;
  std::string server = Part(curl, url.get(), CURLUPART_HOST);
  if (const std::string port = Part(curl, url.get(), CURLUPART_PORT); !port.empty())
    server.append(":").append(port);
  return server;
}

size_t Gather(char* data, size_t size, size_t count, void* answer) {
  std::string& body = static_cast<HttpAnswer*>(answer)->body;
  const size_t bytes = size * count;
  if (body.size() + bytes > kLargestAnswer) return 0;  // ends the transfer
  body.append(data, bytes);
  return bytes;
}

// `connected`: the connection to the server was made (a time limit then
// ran out waiting for its answer, not for the connection).
std::string FailureWords(const CurlFunctions& curl, CURLcode code, const HttpRequest& request,
                         bool connected) {
  const std::string server = ServerOf(curl, request.url);
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return "the address " + request.url + " is not one of a server (http://... or https://...)";
    case CURLE_COULDNT_RESOLVE_HOST:
      return "the server's name " + server + " is not known here";
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "the proxy's name is not known here";
    case CURLE_COULDNT_CONNECT:
      return "nothing answers at " + server + ": the server is not running there, or the address is wrong";
    case CURLE_OPERATION_TIMEDOUT:
      if (!connected)
        return "no connection to " + server + " could be made within " +
               std::to_string(std::min(request.connect_seconds, request.total_seconds)) + " s";
      return "the server " + server + " did not answer within " + std::to_string(request.total_seconds) + " s";
    case CURLE_PEER_FAILED_VERIFICATION:
      return "the server " + server + " could not prove who it is (its certificate was not accepted)";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
      return "no secure connection could be made with " + server;
    case CURLE_WRITE_ERROR:
      return "the server's answer is far larger than any of the world hall of fame";
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return "the connection to " + server + " broke off before its answer came";
    default:
      return "the request to " + server + " failed";
  }
}

}  // namespace

std::string HttpUnavailable() { return Curl().failure; }

HttpAnswer SendHttp(const HttpRequest& request) {
  HttpAnswer answer;
  const CurlFunctions* curl = CurlIfLoaded();
  if (!curl) {
    answer.failure = Curl().failure;
    return answer;
  }
  const CurlFunctions& f = *curl;
  std::unique_ptr<CURL, EasyDeleter> easy(f.easy_init());
  if (!easy) {
    answer.failure = "no request can be made here (libcurl did not start)";
    return answer;
  }
  CURL* c = easy.get();
  std::unique_ptr<curl_slist, ListDeleter> headers;
  f.easy_setopt(c, CURLOPT_URL, request.url.c_str());
  f.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  f.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  f.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  f.easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.connect_seconds));
  f.easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(request.total_seconds));
  f.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  f.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  f.easy_setopt(c, CURLOPT_USERAGENT, "orvantis/" ORV_VERSION);
  f.easy_setopt(c, CURLOPT_WRITEFUNCTION, Gather);
  f.easy_setopt(c, CURLOPT_WRITEDATA, &answer);
  headers.reset(f.slist_append(nullptr, "Accept: application/json"));
  if (request.method == "POST") {
    headers.reset(f.slist_append(headers.release(), ("Content-Type: " + request.content_type).c_str()));
    // No "Expect: 100-continue": the server reads the body or answers at once.
    headers.reset(f.slist_append(headers.release(), "Expect:"));
    f.easy_setopt(c, CURLOPT_POST, 1L);
    f.easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    f.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  f.easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  const CURLcode code = f.easy_perform(c);
  if (code != CURLE_OK) {
    curl_off_t connect_time = 0;
    f.easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connect_time);
    answer.body.clear();
    answer.failure = FailureWords(f, code, request, connect_time > 0);
    return answer;
  }
  long status = 0;
  f.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  answer.status = static_cast<int>(status);
  return answer;
}

std::string ResolveUrl(const std::string& base, const std::string& reference) {
  const CurlFunctions* curl = CurlIfLoaded();
  if (!curl) return "";
  Url url(curl->url());
  if (!url || curl->url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
      curl->url_set(url.get(), CURLUPART_URL, reference.c_str(), 0) != CURLUE_OK)
    return "";
  return Part(*curl, url.get(), CURLUPART_URL);
}

std::string EscapeForQuery(const std::string& text) {
  const CurlFunctions* curl = CurlIfLoaded();
  if (!curl) return "";
  char* escaped = curl->easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  if (!escaped) return "";
  std::string out = escaped;
  curl->free(escaped);
  return out;
}

}  // namespace orv
