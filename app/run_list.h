#pragma once
// What `orvantis --runs` prints: the runs kept in the player's folder,
// newest first, each with its best game as the run's verdict gives it (a
// headless replay), or why the run would not count.

#include <string>
#include <vector>

#include "app/verdict.h"

namespace orv {

// A kept run and what it is worth.
struct JudgedRun {
  std::string name;  // in runs/
  Verdict verdict;
};

// The kept runs in `runs_folder`, newest first, each judged with the data
// in `data_folder`, as many at once as there are cores. Throws NoVerdict as
// JudgeRun does (the first run's in their order that throws it).
std::vector<JudgedRun> JudgeKeptRuns(const std::string& runs_folder, const std::string& data_folder);

// The listing, a line each:
//   The runs kept in /home/me/.local/share/orvantis/runs, newest first:
//     2026-12-25-1432-2.rec  best 125 at level 3, by ACE (2 games)
//     2026-12-25-1432.rec    does not count: the run played no game
// and how to send one; a line that says so when there are none.
std::string RunListing(const std::string& runs_folder, const std::vector<JudgedRun>& runs);

}  // namespace orv
