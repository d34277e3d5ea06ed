// The page of the world hall of fame (page.h).

#include "server/page.h"

#include <openssl/evp.h>

#include <ctime>

namespace orv::server {

namespace {

// The page's whole style: a table that fits a phone's width, larger type
// on wider screens, the game's colours.
constexpr std::string_view kStyle =
    "body{margin:0;padding:1em;background:#000018;color:#e8e8f0;"
    "font:16px/1.4 system-ui,sans-serif}"
    "h1{font-size:1.4em;margin:0 0 .6em;color:#ffd84a}"
    "p{margin:.4em 0 1em;color:#a8a8c0}"
    "table{border-collapse:collapse;width:100%;max-width:48em}"
    "th,td{padding:.35em .4em;text-align:left;border-bottom:1px solid #303058}"
    "th{color:#a8a8c0;font-weight:normal;font-size:.85em}"
    "td.n{text-align:right;font-variant-numeric:tabular-nums}"
    "td.name{overflow-wrap:anywhere}"
    "a{color:#7ad0ff}"
    "@media (max-width:30em){body{padding:.5em;font-size:14px}th,td{padding:.3em .3em}}"
    "@media (min-width:60em){body{font-size:18px}}";

// Every three bytes, or a part of three, become four characters: the 32 bytes of a SHA-256 digest
// give 4 * (34 / 3) = 44.
std::string Base64(const unsigned char* bytes, size_t size) {
  std::string out(4 * ((size + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, static_cast<int>(size));
  out.resize(static_cast<size_t>(n));
  return out;
}

// Browsers hash the exact text between the style tags, so HallOfFamePage has to place kStyle there
// with nothing added, not even a line break. Otherwise the hash would not match and the style
// would be blocked.
std::string StyleHash() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(kStyle.data(), kStyle.size(), digest, &size, EVP_sha256(), nullptr);
  return "sha256-" + Base64(digest, size);
}

// gmtime_r fills a local structure, so threads making pages at once do not share a result. The
// longest format used here gives 20 characters; strftime returns 0 for text that does not fit in
// the 32 bytes, which would make the string empty.
std::string Format(int64_t seconds, const char* format) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  const size_t n = std::strftime(text, sizeof text, format, &utc);
  return std::string(text, n);
}

}  // namespace

// Works in one pass over the input, so the '&' of a reference just written is not escaped again:
// "a<b" becomes "a&lt;b". Bytes of multi-byte UTF-8 characters match no case and pass through
// unchanged.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string DateOf(int64_t seconds) { return Format(seconds, "%Y-%m-%d"); }
std::string TimeOf(int64_t seconds) { return Format(seconds, "%Y-%m-%dT%H:%M:%SZ"); }

std::string WatchUrl(int64_t id) { return "/play/?watch=" + std::to_string(id); }

const std::string& PagePolicy() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. C++ makes this initialization safe between threads, and kStyle is constant, so one hash
  // serves every page.
  static const std::string policy = "default-src 'none'; style-src '" + StyleHash() +
                                    "'; img-src 'self'; base-uri 'none'; form-action 'none'; "
                                    "frame-ancestors 'none'";
  return policy;
}

std::string HallOfFamePage(const std::vector<TableEntry>& entries, int64_t total) {
  std::string page;
  page.append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n")
      .append("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n")
      .append("<title>Orvantis: the world hall of fame</title>\n<style>")
      .append(kStyle)
      .append("</style>\n</head>\n<body>\n<h1>The world hall of fame</h1>\n");
  // Decided by the entries, not by `total`, which only feeds the sentence above the table.
  if (entries.empty()) {
    page.append("<p>No run has been sent yet. <a href=\"/play/\">Play</a>.</p>\n");
  } else {
    page.append("<p>Every run here was verified by replaying it. ")
        .append(std::to_string(total))
        .append(total == 1 ? " run" : " runs")
        .append(" in all. <a href=\"/play/\">Play</a>.</p>\n")
        .append("<table>\n<thead><tr><th>#</th><th>Name</th><th>Score</th><th>Level</th>"
                "<th class=\"date\">Date</th><th></th></tr></thead>\n<tbody>\n");
    // Rows keep the order and the ranks they are given; nothing is sorted here. The name is free
    // text and must go through EscapeHtml, while the number columns are plain digits from
    // std::to_string.
    for (const TableEntry& entry : entries) {
      page.append("<tr><td class=\"n\">")
          .append(std::to_string(entry.rank))
          .append("</td><td class=\"name\">")
          .append(EscapeHtml(entry.name))
          .append("</td><td class=\"n\">")
          .append(std::to_string(entry.score))
          .append("</td><td class=\"n\">")
          .append(std::to_string(entry.level))
          .append("</td><td class=\"date\">")
          .append(DateOf(entry.submitted))
          .append("</td><td><a class=\"watch\" href=\"")
          .append(EscapeHtml(WatchUrl(entry.id)))
          .append("\">watch</a></td></tr>\n");
    }
    page.append("</tbody>\n</table>\n");
  }
  page.append("</body>\n</html>\n");
  return page;
}

}  // namespace orv::server
