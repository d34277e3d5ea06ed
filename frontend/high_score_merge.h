#pragma once
// The hall of fame of two copies of the game that ran at once: when one
// saves highscre.dat after the other did, the file gets the seven best of
// both. The file store merges with this on the desktop and in the browser
// (FileStore::MergeSaves, registered by each composition root).

#include <optional>
#include <string>

#include "platform/files/file_store.h"

namespace orv {

// The table to save, in the layout of high_score_file.h: `ours`, the table
// this copy saves, with the entries that the other copy added to `theirs`
// (the file as it is now) since `base` (the file as this copy last read or
// saved it; when there is none, the entries of `theirs` that `ours` lacks).
// Each added entry goes below the entries of ours that score more and the
// new ones of ours that score as much, above the older ones of its score
// (as the game puts a new score above those it equals), and the table
// keeps its best seven. A table that does not read as
// the game reads it (too few numbers, a number beyond 16 bits, a name
// character below 0) brings nothing in. When nothing is added, `ours`
// comes back byte for byte.
std::string MergeHighScores(const std::optional<std::string>& base, const std::string& ours,
                            const std::string& theirs);

// The table reads as the game reads it, so that a run that starts on it
// does not end on the error screen (the page offers to put the shipped
// table back in place of one that does not).
bool HighScoresReadable(const std::string& bytes);

// Has `files` merge its saves of highscre.dat with MergeHighScores. Every
// composition root calls it, for the store of a replay as for a live one:
// a replay whose store does not merge as its recorded run's did no longer
// matches it at the first merged save.
void MergeHighScoreSaves(FileStore& files);

}  // namespace orv
