// Reading the game's verdict of a run (verdict.h).

#include "server/verdict.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "server/names.h"

namespace orv::server {

namespace {

using nlohmann::json;

// Bounds on what a believable verdict holds: far beyond any run that a
// recording of the largest accepted size can hold, small enough to store.
constexpr int64_t kMaxCount = int64_t{1} << 40;
constexpr size_t kMaxGames = 100000;
// In bytes of UTF-8, not characters.
constexpr size_t kMaxText = 200;

bool IsText(const json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return text.size() <= kMaxText && DecodeUtf8(text).has_value();
}

// The whole number under `key`, or none when it is missing, out of bounds or written as a
// fraction: 5.0 is refused where 5 is taken.
std::optional<int64_t> Count(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  // An unsigned number too large for int64_t wraps to a negative one, so the check below catches
  // it: 18446744073709551615 becomes -1.
  const int64_t value = it->get<int64_t>();
  if (value < 0 || value > kMaxCount) return std::nullopt;
  return value;
}

// All four counts and `seconds` are required; one that is missing or out of bounds refuses the
// game.
std::optional<PlayedGame> GameOf(const json& object) {
  if (!object.is_object()) return std::nullopt;
  PlayedGame game;
  for (auto [key, out] : {std::pair{"score", &game.score}, {"level", &game.level},
                          {"kills", &game.kills}, {"bombs", &game.bombs}}) {
    const std::optional<int64_t> value = Count(object, key);
    if (!value) return std::nullopt;
    *out = *value;
  }
  const auto seconds = object.find("seconds");
  if (seconds == object.end() || !seconds->is_number()) return std::nullopt;
  game.seconds = seconds->get<double>();
  if (!std::isfinite(game.seconds) || game.seconds < 0) return std::nullopt;
  // A missing name and a null one both leave game.name unset, but a name that is present and not
  // acceptable text refuses the game.
  const auto name = object.find("name");
  if (name != object.end() && !name->is_null()) {
    if (!IsText(*name)) return std::nullopt;
    game.name = name->get<std::string>();
  }
  return game;
}

// Shared by ReadVerdict and ParseVerdictJson. An accepted verdict has at least one game, and a
// single bad game refuses the whole verdict.
std::optional<Verdict> AcceptedOf(const json& object) {
  if (!object.is_object()) return std::nullopt;
  Verdict verdict;
  const std::optional<int64_t> format = Count(object, "format");
  const auto game = object.find("game"), games = object.find("games"), ended = object.find("ended");
  if (!format || game == object.end() || !IsText(*game) || ended == object.end() ||
      !IsText(*ended) || games == object.end() || !games->is_array() || games->empty() ||
      games->size() > kMaxGames)
    return std::nullopt;
  verdict.format = *format;
  verdict.game = game->get<std::string>();
  verdict.ended = ended->get<std::string>();
  for (const json& each : *games) {
    std::optional<PlayedGame> played = GameOf(each);
    if (!played) return std::nullopt;
    verdict.games.push_back(std::move(*played));
  }
  return verdict;
}

std::optional<json> ParseObject(std::string_view text) {
  // The last argument turns exceptions off: malformed text gives a discarded value instead.
  json value = json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

}  // namespace

// Only a strictly higher score replaces the best, so the earliest of equals wins: 300, 500, 500
// gives 1. Without games the result is 0, which is then no valid index.
size_t Verdict::best() const {
  size_t best = 0;
  for (size_t i = 1; i < games.size(); ++i)
    if (games[i].score > games[best].score) best = i;
  return best;
}

// The exit status decides how the output is read: 0 as an accepted verdict, kRefusedStatus as a
// refusal with a reason that is not empty. Any other status gives none, whatever was printed.
std::optional<Verdict> ReadVerdict(int status, std::string_view output) {
  const std::optional<json> object = ParseObject(output);
  if (!object) return std::nullopt;
  if (status == 0) return AcceptedOf(*object);
  if (status != kRefusedStatus) return std::nullopt;
  const auto reason = object->find("refused");
  if (reason == object->end() || !IsText(*reason) || reason->get_ref<const std::string&>().empty())
    return std::nullopt;
  Verdict verdict;
  verdict.refused = reason->get<std::string>();
  return verdict;
}

// Writes the keys that AcceptedOf reads, so a change to one needs the other. A refusal's reason is
// not written.
std::string VerdictJson(const Verdict& verdict) {
  json games = json::array();
  for (const PlayedGame& game : verdict.games) {
    json each = {{"score", game.score}, {"level", game.level}, {"kills", game.kills},
                 {"bombs", game.bombs}, {"seconds", game.seconds}};
    if (game.name) each["name"] = *game.name;
    games.push_back(std::move(each));
  }
  return json{{"format", verdict.format}, {"game", verdict.game}, {"games", std::move(games)},
              {"ended", verdict.ended}}
      .dump();
}

// Stored verdicts pass the same checks as new ones. Tightening a bound or requiring another key
// would make older rows unreadable, and SqliteStore::Find would throw for them.
std::optional<Verdict> ParseVerdictJson(std::string_view text) {
  const std::optional<json> object = ParseObject(text);
  if (!object) return std::nullopt;
  return AcceptedOf(*object);
}

}  // namespace orv::server
