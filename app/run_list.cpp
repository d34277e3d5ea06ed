// The listing of the kept runs: each run read and judged, then a line each.

#include "app/run_list.h"

#include <algorithm>

#include "app/kept_runs.h"
#include "platform/core/errors.h"
#include "platform/display/cp437.h"
#include "platform/files/file_store.h"
#include "platform/journal/recording.h"

namespace orv {

namespace {

// The best game of a run: the highest score, the earlier of equal ones.
const PlayedGame& BestGame(const std::vector<PlayedGame>& games) {
  return *std::max_element(games.begin(), games.end(),
                           [](const PlayedGame& a, const PlayedGame& b) { return a.score < b.score; });
}

std::string Utf8OfCp437(const std::string& text) {
  std::string out;
  for (unsigned char c : text) AppendUtf8(out, Cp437ToUnicode(c));
  return out;
}

std::string WorthOf(const Verdict& verdict) {
  if (!verdict.refused.empty()) return std::string("does not count: ").append(verdict.refused);
  const PlayedGame& best = BestGame(verdict.games);
  std::string worth = "best ";
  worth.append(std::to_string(best.score)).append(" at level ").append(std::to_string(best.level));
  if (best.name && !best.name->empty()) worth.append(", by ").append(Utf8OfCp437(*best.name));
  const size_t games = verdict.games.size();
  return worth.append(" (").append(std::to_string(games)).append(games == 1 ? " game)" : " games)");
}

}  // namespace

std::vector<JudgedRun> JudgeKeptRuns(const std::string& runs_folder, const std::string& data_folder) {
  std::vector<JudgedRun> runs;
  for (const std::string& name : ListKeptRuns(runs_folder)) {
    JudgedRun run{name, {}};
    std::string bytes;
    try {
      bytes = FileStore().ReadWhole(runs_folder + "/" + name, kRecordingLimit + 1);
      run.verdict = JudgeRun(bytes, data_folder);
    } catch (const RuntimeError&) {
      run.verdict.refused = "it cannot be read";
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

std::string RunListing(const std::string& runs_folder, const std::vector<JudgedRun>& runs) {
  if (runs.empty()) return std::string("No runs are kept in ").append(runs_folder).append(" yet.\n");
  size_t width = 0;
  for (const JudgedRun& run : runs) width = std::max(width, run.name.size());
  std::string out = "The runs kept in ";
  out.append(runs_folder).append(", newest first:\n");
  for (const JudgedRun& run : runs)
    out.append("  ").append(run.name).append(width + 2 - run.name.size(), ' ').append(WorthOf(run.verdict)).append("\n");
  return out.append("Send one to the world hall of fame with: orvantis --submit ")
      .append(runs_folder)
      .append("/NAME.rec --name YOUR-NAME\n");
}

}  // namespace orv
