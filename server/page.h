#pragma once
// The world hall of fame as a page of its own, made by the server: the
// top entries with rank, name, score, level, date and a link to watch the
// run in the browser build (/play/?watch=ID). Every name is escaped; the
// page has no script, and its style is allowed by its hash alone.

#include <string>
#include <string_view>
#include <vector>

#include "server/store.h"

namespace orv::server {

// `text` with the characters that mean something in HTML (& < > " ')
// written as character references, fit for text and quoted attributes.
std::string EscapeHtml(std::string_view text);

// The date of `seconds` since 1970 (UTC): "2026-12-25"; with its time of
// day, "2026-12-25T17:04:05Z".
std::string DateOf(int64_t seconds);
std::string TimeOf(int64_t seconds);

// The address of the page that watches run `id`.
std::string WatchUrl(int64_t id);

// The page, for `entries` of `total` runs.
std::string HallOfFamePage(const std::vector<TableEntry>& entries, int64_t total);

// The Content-Security-Policy that the page is sent with.
const std::string& PagePolicy();

}  // namespace orv::server
