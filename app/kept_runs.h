#pragma once
// The runs kept in the player's folder: every run played in the window is
// recorded, as --record records it, into runs/ there, in a file named by
// the local date and time it began (2026-12-25-1432.rec; a second run in
// the same minute 2026-12-25-1432-2.rec, and so on). Only the newest are
// kept; older ones are removed as a new one begins.
//
// A kept run is a new file: it is never written through a link and never
// replaces anything, and runs/ itself is never a link followed. Only files
// named as kept runs are ever listed or removed.

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// How many runs are kept when the settings file does not say ([record]
// keep).
inline constexpr int kDefaultKeptRuns = 50;

// The folder of the kept runs in the player's folder.
std::string KeptRunsFolder(const std::string& player);

// The name of a kept run begun at `local` (a local time), the `number`th
// of that minute (from 1): "2026-12-25-1432.rec", "2026-12-25-1432-2.rec".
std::string KeptRunName(const std::tm& local, int number);

// Where a kept run's name puts it among the others: its minute
// ("2026-12-25-1432") and its number in that minute. None for a name that
// is not a kept run's.
struct KeptRunOrder {
  std::string minute;
  int number = 1;
  auto operator<=>(const KeptRunOrder&) const = default;
};
std::optional<KeptRunOrder> OrderOfKeptRun(std::string_view name);

// A new kept run, open for writing.
struct NewKeptRun {
  std::FILE* file = nullptr;  // null when none could be made; the caller closes it
  std::string path;
  std::string error;  // why none could be made
};

// Makes runs/ in `player` when missing (with the player's folder, each for
// this user alone) and a new file in it for a run begun at `local`: the
// first free name of that minute.
NewKeptRun CreateKeptRun(const std::string& player, const std::tm& local);

// The kept runs in `folder` (runs/), newest first: regular files named as
// kept runs, by their names in the folder.
std::vector<std::string> ListKeptRuns(const std::string& folder);

// Removes the oldest kept runs in `folder` until at most `keep` are left.
// Returns the names removed.
std::vector<std::string> PruneKeptRuns(const std::string& folder, int keep);

}  // namespace orv
