// The server's submission path on any bytes: the request's target (the
// query and the name in it), the body (the recording as sent) and the
// game's output with its exit status (the verdict), as the server reads
// them before and after the game's replay; then the answers and the page
// made from what was taken.
//
// Input: TARGET NUL NUL BODY NUL NUL STATUS OUTPUT (missing parts empty).
// Clean ends: a refusal, or answers that are JSON holding the name as
// given and a page where the name shows escaped. Anything else is a
// finding.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "server/names.h"
#include "server/page.h"
#include "server/service.h"
#include "server/verdict.h"

namespace {

using namespace orv::server;
using nlohmann::json;

std::string_view Next(std::string_view& input) {
  const size_t cut = input.find(std::string_view("\0\0", 2));
  const std::string_view part = input.substr(0, cut);
  input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 2);
  return part;
}

void CheckAnswers(const std::string& name, const Verdict& verdict) {
  const StoredRun run{7, name, 1766678400, verdict, std::nullopt};
  const json answer = json::parse(RunJson(run, 1), nullptr, false);
  if (answer.is_discarded() || answer["name"] != name || answer["games"].size() != verdict.games.size())
    orv::fuzz::Finding("the answer of a run is not its JSON");
  const std::string escaped = EscapeHtml(name);
  if (escaped.find_first_of("<>\"'") != std::string::npos) orv::fuzz::Finding("a name escaped keeps < > \" or '");
  const std::string page = HallOfFamePage({{1, 7, name, 1, 1, 1766678400}}, 1);
  if (page.find(escaped) == std::string::npos) orv::fuzz::Finding("the page lacks the escaped name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string target = "/api/v1/runs?" + std::string(Next(input));
  const std::string_view body = Next(input);
  const int status = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % 5;
  const std::string_view output = input.empty() ? input : input.substr(1);

  std::string name;
  const std::optional<Answer> refused = CheckSubmission(target, body, name);
  if (refused) {
    if (refused->status != 400 && refused->status != 422) orv::fuzz::Finding("a refusal of another status");
    if (json::parse(refused->json, nullptr, false).is_discarded()) orv::fuzz::Finding("a refusal that is no JSON");
  } else {
    if (NameProblem(name)) orv::fuzz::Finding("a name taken that the game cannot type");
    if (Sha256Hex(body).size() != 64) orv::fuzz::Finding("a hash of another length");
  }
  // The table's query, as GET /api/v1/table reads it.
  if (const auto query = ParseQuery(QueryOf(target)))
    for (const auto& [key, value] : *query) (void)ParseCount(value, 100);

  const std::optional<Verdict> verdict = ReadVerdict(status, output);
  if (verdict && verdict->accepted()) {
    const std::optional<Verdict> again = ParseVerdictJson(VerdictJson(*verdict));
    if (!again || again->games.size() != verdict->games.size() || again->best() != verdict->best())
      orv::fuzz::Finding("a verdict does not read back as it was stored");
    CheckAnswers(refused ? std::string("ACE") : name, *verdict);
  }
  return 0;
}
