// Sending a run to the world hall of fame: the request, and the server's
// answer read and put in words.

#include "app/submit.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/errors.h"
#include "platform/files/file_store.h"
#include "platform/journal/recording.h"
#include "platform/sdl/http_client.h"

namespace orv {

namespace {

using nlohmann::json;

// Gives none both for a missing key and for a value of another type, so callers test just once. A
// number written with a fraction, such as 3.0, counts as a float here and is turned down too.
std::optional<long long> Integer(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<long long>();
}

std::optional<std::string> Text(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The singular is for exactly 1: 0 gives "0 bombs".
std::string Plural(long long n, const char* one, const char* many) {
  return std::to_string(n).append(" ").append(n == 1 ? one : many);
}

// "20 points at level 1, 4 enemies destroyed, 2 bombs, 6.5 s, as ACE"
std::optional<std::string> GameLine(const json& game) {
  if (!game.is_object()) return std::nullopt;
  const std::optional<long long> score = Integer(game, "score"), level = Integer(game, "level"),
                                 kills = Integer(game, "kills"), bombs = Integer(game, "bombs");
  const auto seconds = game.find("seconds");
  // These test whether a value is there, not what it is, so a score of 0 passes. The seconds may
  // be an integer or a float, since 41 and 41.0 are the same length.
  if (!score || !level || !kills || !bombs || seconds == game.end() || !seconds->is_number()) return std::nullopt;
  // snprintf cuts off what does not fit, so an absurdly large number from the server shortens the
  // text instead of overrunning the buffer.
  char length[32];
  std::snprintf(length, sizeof length, "%.1f s", seconds->get<double>());
  std::string line = Plural(*score, "point", "points");
  line.append(" at level ").append(std::to_string(*level)).append(", ");
  line.append(Plural(*kills, "enemy", "enemies")).append(" destroyed, ");
  line.append(Plural(*bombs, "bomb", "bombs")).append(", ").append(length);
  if (const std::optional<std::string> name = Text(game, "name"))
    line.append(", entered in the hall of fame as ").append(*name);
  return line;
}

// The words of a run taken into the world table; none when the answer is
// not one of the world hall of fame.
std::optional<std::string> TakenWords(const json& run, bool sent_before, const std::string& server) {
  if (!run.is_object()) return std::nullopt;
  const std::optional<long long> id = Integer(run, "id"), rank = Integer(run, "rank");
  const std::optional<std::string> name = Text(run, "name"), url = Text(run, "url");
  const auto games = run.find("games");
  const auto best = run.find("best");
  // Everything the text needs is checked before any of it is built. The list must hold at least
  // one game, since the text goes on to name a best one.
  if (!id || !rank || !name || !url || games == run.end() || !games->is_array() || games->empty() ||
      best == run.end())
    return std::nullopt;
  const std::optional<std::string> best_line = GameLine(*best);
  if (!best_line) return std::nullopt;
  std::string out;
  if (sent_before)
    out.append("This run was sent before: it is run ").append(std::to_string(*id)).append(", by ").append(*name);
  else
    out.append("The run is verified and in the world hall of fame as run ").append(std::to_string(*id))
        .append(", by ").append(*name);
  out.append(".\nIts games, as the server's replay of it went:\n");
  int number = 0;
  for (const json& game : *games) {
    const std::optional<std::string> line = GameLine(game);
    // One malformed game drops the whole text, including the lines already built, and SubmitRun
    // then treats the answer as foreign.
    if (!line) return std::nullopt;
    out.append("  ").append(std::to_string(++number)).append(". ").append(*line).append("\n");
  }
  // Cuts the line at its first comma, which GameLine puts right after the level: "20 points at
  // level 1, 4 enemies destroyed, ..." becomes "20 points at level 1". A change to GameLine's
  // wording must keep that comma first.
  out.append("Its best game, ").append(best_line->substr(0, best_line->find(',')));
  out.append(", stands at rank ").append(std::to_string(*rank)).append(" of the world table.\n");
  // The server may give a mere path, which is completed from its own address; when nothing comes
  // of that, only this line is left out.
  const std::string watch = ResolveUrl(server, *url);
  if (!watch.empty()) out.append("Watch it at ").append(watch).append("\n");
  return out;
}

// The words an answer gives for a refusal or a fault ({"refused": ...} or
// {"error": ...}); empty when it gives none.
std::string Reason(const json& answer) {
  if (!answer.is_object()) return "";
  // A refusal wins when both are given.
  if (const std::optional<std::string> refused = Text(answer, "refused")) return *refused;
  if (const std::optional<std::string> error = Text(answer, "error")) return *error;
  return "";
}

// The address of the submission: the server's address taken as a folder.
std::string RunsAddress(const Submission& submission) {
  std::string base = submission.server;
  // Without the final slash, resolving would replace the last part of the path: /hall would give
  // /api/v1/runs instead of /hall/api/v1/runs.
  if (!base.ends_with('/')) base.append("/");
  return ResolveUrl(base, "api/v1/runs?name=" + EscapeForQuery(submission.name));
}

}  // namespace

bool ServerAddress(const std::string& address) {
  if (!address.starts_with("http://") && !address.starts_with("https://")) return false;
  // Resolving the address against itself tests that it parses: an empty result means it does not.
  const std::string resolved = ResolveUrl(address, address);
  return !resolved.empty();
}

SubmitOutcome SubmitRun(const Submission& submission) {
  // The status starts as kSubmitNotSent, so the returns before the request is sent set only the
  // message.
  SubmitOutcome outcome;
  HttpRequest request;
  try {
    request.body = FileStore().ReadWhole(submission.file, kRecordingLimit + 1);
  } catch (const RuntimeError&) {
    outcome.err = submission.file + ": cannot be read (it is missing or no regular file)";
    return outcome;
  }
  if (const std::string unavailable = HttpUnavailable(); !unavailable.empty()) {
    outcome.err = "the run was not sent: " + unavailable;
    return outcome;
  }
  request.method = "POST";
  request.url = RunsAddress(submission);
  request.connect_seconds = submission.connect_seconds;
  request.total_seconds = submission.total_seconds;
  if (request.url.empty()) {
    outcome.err = submission.server + " is not the address of a server";
    return outcome;
  }
  const HttpAnswer answer = SendHttp(request);
  // Status 0 means that no HTTP answer came, so there is no body to read and the reason is the
  // client's own.
  if (answer.status == 0) {
    outcome.status = kSubmitNoAnswer;
    outcome.err = "the run was not sent: " + answer.failure;
    return outcome;
  }
  // With exceptions off, a body that is not JSON gives a discarded value. It is no object, so
  // Reason finds no words in it and TakenWords turns it down.
  const json body = json::parse(answer.body, nullptr, false);
  const std::string reason = Reason(body);
  const std::string status = std::to_string(answer.status);
  if (answer.status == 200 || answer.status == 201) {
    // 200 means the server already had the run, 201 that it is new. If the body does not fit, as
    // with some other site's page sent with 200, control falls through to the kSubmitNoAnswer at
    // the end.
    if (std::optional<std::string> words = TakenWords(body, answer.status == 200, submission.server)) {
      outcome.status = kSubmitTaken;
      outcome.out = *words;
      return outcome;
    }
  } else if (answer.status == 422 || answer.status == 400 || answer.status == 413) {
    outcome.status = kSubmitRefused;
    outcome.err = "the server refused the run: " + (reason.empty() ? "it says only " + status : reason);
    // Too many requests or a fault of the server's own says nothing against the run, so these get
    // a status apart from a refusal.
    return outcome;
  } else if (answer.status == 429 || answer.status >= 500) {
    outcome.status = kSubmitBusy;
    outcome.err = "the server cannot take the run now: " + (reason.empty() ? "it says only " + status : reason);
    return outcome;
  }
  // Reached by statuses not handled above, such as 404, and by a 200 or 201 whose body TakenWords
  // did not accept.
  outcome.status = kSubmitNoAnswer;
  outcome.err = submission.server + " gave no answer of a world hall of fame (status " + status +
                (reason.empty() ? std::string(")") : "): " + reason);
  return outcome;
}

}  // namespace orv
