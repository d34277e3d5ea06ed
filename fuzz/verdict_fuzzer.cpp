// Any bytes as a submitted run, judged as `--replay FILE --headless
// --verdict` judges it, on a copy of the game's files. The work per input
// is bounded as the recording target's is: by the input's length (the
// hardening run gives -max_len), since a replay ends at its last input.
//
// Clean ends: a verdict, the run counted or refused. The copy holds the
// data this build ships, so a verdict that cannot be given (NoVerdict) is
// a finding, as is any other exception, a crash, a sanitizer report, a
// replay that does not end, or a verdict that breaks its own rules: a run
// that counts has games and a known end; the JSON is one line, ASCII
// outside of names, with the reason or the games it should have.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "app/verdict.h"
#include "fuzz/fuzz_support.h"

namespace orv::fuzz {

namespace {

void CheckVerdict(const Verdict& verdict) {
  if (verdict.refused.empty() && verdict.games.empty()) Finding("a run of no game counts");
  if (verdict.refused.empty() && (verdict.ended == RunEnded::Error) != (verdict.error != 0))
    Finding("an end on the error screen without its number, or a number without it");
  const std::string json = VerdictJson(verdict);
  if (json.empty() || json.front() != '{' || !json.ends_with("}\n") ||
      json.find('\n') != json.size() - 1)
    Finding("the verdict is not one JSON object on one line: " + json);
  const std::string_view opening = verdict.refused.empty() ? std::string_view("{\"format\": ")
                                                           : std::string_view("{\"refused\": \"");
  if (!json.starts_with(opening)) Finding("the verdict opens otherwise: " + json);
  for (unsigned char c : json)
    if (c < 0x20 && c != '\n') Finding("a control character in the verdict: " + json);
  for (unsigned char c : verdict.refused)
    if (c >= 0x7f) Finding("a byte beyond ASCII in the reason: " + verdict.refused);
}

}  // namespace

}  // namespace orv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    CheckVerdict(orv::JudgeRun(bytes, GameCopy().string()));
  } catch (const orv::NoVerdict& e) {
    Finding(std::string("no verdict on the shipped data: ") + e.what());
  } catch (const std::exception& e) {
    Finding(std::string("an exception out of the verdict: ") + e.what());
  }
  return 0;
}
