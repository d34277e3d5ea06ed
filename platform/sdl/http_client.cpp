// HTTP through libcurl: one easy handle a request, the answer gathered in
// memory, libcurl's failures put in words.

#include "platform/sdl/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace orv {

namespace {

// Anything larger is no answer of the world hall of fame.
constexpr size_t kLargestAnswer = 4u << 20;

void StartCurl() {
  static std::once_flag started;
  std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

std::string Part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return "";
  std::string out = text;
  curl_free(text);
  return out;
}

// "example.org:8080", as the address names its server.
std::string ServerOf(const std::string& address) {
  Url url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return address;
  std::string server = Part(url.get(), CURLUPART_HOST);
  if (const std::string port = Part(url.get(), CURLUPART_PORT); !port.empty()) server.append(":").append(port);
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
std::string FailureWords(CURLcode code, const HttpRequest& request, bool connected) {
  const std::string server = ServerOf(request.url);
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

HttpAnswer SendHttp(const HttpRequest& request) {
  StartCurl();
  HttpAnswer answer;
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) {
    answer.failure = "no request can be made here (libcurl did not start)";
    return answer;
  }
  CURL* c = easy.get();
  std::unique_ptr<curl_slist, ListDeleter> headers;
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.connect_seconds));
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(request.total_seconds));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "orvantis/" ORV_VERSION);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Gather);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
  headers.reset(curl_slist_append(nullptr, "Accept: application/json"));
  if (request.method == "POST") {
    headers.reset(curl_slist_append(headers.release(), ("Content-Type: " + request.content_type).c_str()));
    // No "Expect: 100-continue": the server reads the body or answers at once.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  const CURLcode code = curl_easy_perform(c);
  if (code != CURLE_OK) {
    curl_off_t connect_time = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connect_time);
    answer.body.clear();
    answer.failure = FailureWords(code, request, connect_time > 0);
    return answer;
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  answer.status = static_cast<int>(status);
  return answer;
}

std::string ResolveUrl(const std::string& base, const std::string& reference) {
  StartCurl();
  Url url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_URL, reference.c_str(), 0) != CURLUE_OK)
    return "";
  return Part(url.get(), CURLUPART_URL);
}

std::string EscapeForQuery(const std::string& text) {
  StartCurl();
  char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  if (!escaped) return "";
  std::string out = escaped;
  curl_free(escaped);
  return out;
}

}  // namespace orv
