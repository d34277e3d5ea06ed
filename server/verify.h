#pragma once
// Verifying stored runs again (`orvantis-server verify`): each run's
// recording, as it was sent, replayed by the game through the same
// sandbox and limits as a submission's, and the verdict held against the
// stored one. It holds when the game accepts the run with the same games
// (score, level, kills, bombs, length and name of each); it differs when
// the game refuses the run now or gives other games; a replay that goes
// beyond a limit, crashes or cannot start says nothing about the run, and
// the run is then not verified.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "server/sandbox.h"
#include "server/store.h"

namespace orv::server {

struct Rechecked {
  enum class Outcome { Holds, Differs, NotVerified, Missing };
  Outcome outcome = Outcome::Missing;
  std::optional<StoredRun> run;       // as stored (none when Missing)
  std::optional<std::string> refused;  // Differs: why the game refuses the run now
  std::string words;                   // what was found, for a line of the report
};

// Verifies run `id` of `store` again with `game`, in folders made inside
// `scratch`. Changes nothing.
Rechecked VerifyAgain(Store& store, int64_t id, const std::filesystem::path& game,
                      const std::filesystem::path& scratch, const SandboxLimits& limits);

// The command: verifies runs `ids` (every stored one, verified or refused,
// when none is named) again, as many at once as the machine has cores,
// in a temporary folder of its own, and writes a line for each to `out`,
// in their order, then one that sums them up. With `mark`, a run that
// differs is marked refused (with the reason; it leaves the table and a
// sending of its recording again is refused), and a refused one that
// holds is marked verified again; without it nothing changes. 0 when
// every run holds, else 1.
int VerifyRuns(Store& store, std::vector<int64_t> ids, const std::filesystem::path& game, bool mark,
               const SandboxLimits& limits, std::ostream& out);

// A short account of a run's games: "2 games, the best 300 points at level 2".
std::string GamesInWords(const Verdict& verdict);

}  // namespace orv::server
