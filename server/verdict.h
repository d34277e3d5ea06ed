#pragma once
// The verdict of a run, as the game's headless replay gives it
// (`orvantis --replay FILE --headless --verdict`): on exit status 0 one
// JSON object with the recording's format, the game's version, every game
// played and how the run ended; on exit status 3 {"refused": REASON}.
// Anything else the game prints is not believed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::server {

// The exit status of the game's verdict for a refused run.
constexpr int kRefusedStatus = 3;

struct PlayedGame {
  int64_t score = 0, level = 0, kills = 0, bombs = 0;
  double seconds = 0;
  std::optional<std::string> name;  // typed into the local hall of fame
};

struct Verdict {
  std::optional<std::string> refused;  // the reason, in words for the player
  int64_t format = 0;
  std::string game;
  std::vector<PlayedGame> games;
  std::string ended;

  bool accepted() const { return !refused; }
  // The best game: the highest score, the first of equals.
  size_t best() const;
};

// The verdict in the game's output: `status` its exit status, `output`
// what it wrote to standard output. An output that is not the verdict the
// status promises gives none: the run could not be verified.
std::optional<Verdict> ReadVerdict(int status, std::string_view output);

// An accepted verdict as JSON (as stored, and as the answers show it),
// and back; Parse gives none for JSON that is not such a verdict.
std::string VerdictJson(const Verdict& verdict);
std::optional<Verdict> ParseVerdictJson(std::string_view json);

}  // namespace orv::server
