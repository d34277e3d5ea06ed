// Verifying stored runs again (verify.h).

#include "server/verify.h"

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "server/service.h"

namespace orv::server {

namespace {

// Order counts as well as content: game i is held against game i. The lengths in seconds are
// compared exactly, with no tolerance, and a name missing on one side is unequal to a name given
// on the other.
bool SameGames(const Verdict& a, const Verdict& b) {
  if (a.games.size() != b.games.size()) return false;
  for (size_t i = 0; i < a.games.size(); ++i) {
    const PlayedGame &x = a.games[i], &y = b.games[i];
    if (x.score != y.score || x.level != y.level || x.kills != y.kills || x.bombs != y.bombs ||
        x.seconds != y.seconds || x.name != y.name)
      return false;
  }
  return true;
}

}  // namespace

std::string GamesInWords(const Verdict& verdict) {
  // In an empty list best() has no game to point at, so this case ends before the indexing below.
  if (verdict.games.empty()) return "no game";
  const PlayedGame& best = verdict.games[verdict.best()];
  std::string words = std::to_string(verdict.games.size());
  words.append(verdict.games.size() == 1 ? " game, " : " games, the best ");
  return words.append(std::to_string(best.score)).append(" points at level ").append(std::to_string(best.level));
}

Rechecked VerifyAgain(Store& store, int64_t id, const std::filesystem::path& game,
                      const std::filesystem::path& scratch, const SandboxLimits& limits) {
  Rechecked out;
  out.run = store.Find(id);
  const std::optional<std::string> recording = out.run ? store.Recording(id) : std::nullopt;
  if (!out.run || !recording) {
    // A run can be found without its recording. Dropping it keeps run empty for Missing, the
    // outcome `out` still has from its default.
    out.run.reset();
    out.words = "there is no run " + std::to_string(id);
    return out;
  }
  const SandboxResult result = AskVerdict(game, *recording, scratch, limits);
  // The status is an exit status only after Exited. After Signalled it is the signal's number, and
  // signal 3 would otherwise read as kRefusedStatus.
  const std::optional<Verdict> verdict =
      result.end == SandboxResult::End::Exited ? ReadVerdict(result.status, result.output) : std::nullopt;
  const std::string stored = "stored " + GamesInWords(out.run->verdict);
  if (verdict && verdict->accepted()) {
    const bool same = SameGames(*verdict, out.run->verdict);
    out.outcome = same ? Rechecked::Outcome::Holds : Rechecked::Outcome::Differs;
    out.words = same ? GamesInWords(*verdict) : stored + "; now " + GamesInWords(*verdict);
    // The game accepted the run and so gave no reason of its own, but VerifyRuns needs one to
    // store with the mark.
    if (!same) out.refused = "its replay no longer gives the games it was ranked by";
  } else if (verdict) {
    // The game's own refusal, with its reason, is a verdict on the run.
    out.outcome = Rechecked::Outcome::Differs;
    out.refused = verdict->refused;
    out.words = stored + "; now refused: " + *verdict->refused;
  } else {
    // Anything else tells nothing about the run.
    out.outcome = Rechecked::Outcome::NotVerified;
    switch (result.end) {
      case SandboxResult::End::NotStarted: out.words = "the game cannot be started: " + result.error; break;
      case SandboxResult::End::OverLimit: out.words = "its replay went beyond a limit of the sandbox"; break;
      case SandboxResult::End::Signalled:
        out.words = "its replay ended by signal " + std::to_string(result.status);
        break;
      case SandboxResult::End::Exited:
        out.words = "its replay gave no verdict (exit status " + std::to_string(result.status) + ")";
        break;
    }
  }
  return out;
}

int VerifyRuns(Store& store, std::vector<int64_t> ids, const std::filesystem::path& game, bool mark,
               const SandboxLimits& limits, std::ostream& out) {
  // With no stored run either, no worker starts, the report loop is skipped and the result is 0,
  // as 0 held equals 0 runs.
  if (ids.empty()) ids = store.Ids();
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp writes the folder's real name over the X's, so the pattern is a writable string and
  // becomes scratch only afterwards. A relative or empty TMPDIR gives way to /tmp.
  std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/orvantis-verify-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw StoreError("no temporary folder can be made for the verdicts: " + pattern);
  const std::filesystem::path scratch = pattern;

  // Verified several at once; told in order as each is done.
  std::vector<std::optional<Rechecked>> done(ids.size());
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<size_t> next = 0;
  auto work = [&] {
    // The atomic increment gives each index to one worker. With 3 runs and 2 workers `next` ends
    // at 5, as each worker takes one index past the end before it stops.
    for (size_t i; (i = next++) < ids.size();) {
      Rechecked rechecked;
      // An exception that left the thread would end the whole process, so it becomes this run's
      // result.
      try {
        rechecked = VerifyAgain(store, ids[i], game, scratch, limits);
      } catch (const std::exception& e) {
        rechecked.outcome = Rechecked::Outcome::NotVerified;
        rechecked.words = std::string("the store failed: ") + e.what();
      }
      std::lock_guard lock(mutex);
      done[i] = std::move(rechecked);
      ready.notify_all();
    }
  };
  std::vector<std::thread> workers;
  // hardware_concurrency may give 0 when the number is unknown, hence at least one worker; 3 runs
  // on 8 cores take 3 threads.
  const size_t count = std::min<size_t>(ids.size(), std::max(1u, std::thread::hardware_concurrency()));
  for (size_t i = 0; i < count; ++i) workers.emplace_back(work);

  size_t held = 0, differ = 0, unverified = 0, missing = 0, refused = 0, restored = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    Rechecked r;
    {
      std::unique_lock lock(mutex);
      // A worker wakes this loop for whichever slot it filled, perhaps a later one or before the
      // wait began, so the slot itself is tested.
      ready.wait(lock, [&] { return done[i].has_value(); });
      r = std::move(*done[i]);
    }
    std::string line = "run " + std::to_string(ids[i]);
    if (r.run) line.append(" (").append(r.run->name).append(r.run->refused ? ", refused)" : ")");
    switch (r.outcome) {
      case Rechecked::Outcome::Holds: ++held; line.append(": holds: "); break;
      case Rechecked::Outcome::Differs: ++differ; line.append(": differs: "); break;
      case Rechecked::Outcome::NotVerified: ++unverified; line.append(": not verified: "); break;
      case Rechecked::Outcome::Missing: ++missing; line.append(": "); break;
    }
    line.append(r.words);
    try {
      if (mark && r.run && r.outcome == Rechecked::Outcome::Differs) {
        // A run refused before for another reason gets the new reason stored, yet it is told as
        // refused already and not counted as marked.
        if (r.run->refused != r.refused) store.SetRefused(ids[i], r.refused);
        line.append(r.run->refused ? "; refused already" : "; marked refused");
        if (!r.run->refused) ++refused;
      } else if (mark && r.run && r.outcome == Rechecked::Outcome::Holds && r.run->refused) {
        store.SetRefused(ids[i], std::nullopt);
        line.append("; verified again");
        ++restored;
      }
    } catch (const std::exception& e) {
      line.append("; cannot be marked: ").append(e.what());
      // The run holds but its old refusal still stands in the store, so it moves to the unverified
      // and the exit status becomes 1.
      if (r.outcome == Rechecked::Outcome::Holds) --held, ++unverified;
    }
    out << line << std::endl;
  }
  // The workers must be done before their scratch folder is removed. A failure to remove it is
  // ignored, so the summary is still written.
  for (std::thread& worker : workers) worker.join();
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);

  out << ids.size() << (ids.size() == 1 ? " run" : " runs") << " of " << store.Describe() << " verified again by "
      << game.string() << ": " << held << " held, " << differ << " differed, " << unverified << " not verified";
  if (missing) out << ", " << missing << " not there";
  if (mark) out << "; " << refused << " marked refused, " << restored << " verified again";
  out << std::endl;
  return held == ids.size() ? 0 : 1;
}

}  // namespace orv::server
