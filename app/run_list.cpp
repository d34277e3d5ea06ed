// The listing of the kept runs: each run read and judged, the runs on as
// many threads as there are cores, then a line each.

#include "app/run_list.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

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

// A kept run read and judged; NoVerdict passes to the caller. Each verdict
// replays the run on a machine of its own and shares nothing with another.
JudgedRun JudgeKeptRun(const std::string& runs_folder, const std::string& name, const std::string& data_folder) {
  JudgedRun run{name, {}};
  try {
    const std::string bytes = FileStore().ReadWhole(runs_folder + "/" + name, kRecordingLimit + 1);
    run.verdict = JudgeRun(bytes, data_folder);
  } catch (const RuntimeError&) {
    run.verdict.refused = "it cannot be read";
  }
  return run;
}

// The cores this process may run on.
size_t Cores() {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(CPU_COUNT(&cores), 1);
  return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace

std::vector<JudgedRun> JudgeKeptRuns(const std::string& runs_folder, const std::string& data_folder) {
  const std::vector<std::string> names = ListKeptRuns(runs_folder);
  std::vector<JudgedRun> runs(names.size());
  std::vector<std::exception_ptr> failures(names.size());
  // The runs are taken in their order, so that when one fails (NoVerdict)
  // every run before it has been taken: the failure passed on is the first
  // in their order, as when they were judged one after another.
  std::atomic<size_t> next = 0;
  std::atomic<bool> failed = false;
  const auto judge = [&] {
    for (size_t i; !failed && (i = next++) < names.size();) {
      try {
        runs[i] = JudgeKeptRun(runs_folder, names[i], data_folder);
      } catch (...) {
        failures[i] = std::current_exception();
        failed = true;
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    try {
      for (size_t n = 1; n < std::min(Cores(), names.size()); ++n) helpers.emplace_back(judge);
    } catch (const std::system_error&) {
      // No more threads to be had: those there are do the work.
    }
    judge();
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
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
