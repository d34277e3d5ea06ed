// The merge of two hall-of-fame tables: each read as the game reads
// highscre.dat, the other copy's new entries put in their places, and the
// table written as the game writes it.

#include "frontend/high_score_merge.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "frontend/high_score_file.h"
#include "platform/core/errors.h"
#include "platform/display/number_format.h"
#include "platform/files/files.h"
#include "platform/files/item_reader.h"

namespace orv {

namespace {

struct Entry {
  std::string name;  // the character codes, as the game shows them
  int16_t score = 0;
  bool operator==(const Entry&) const = default;
};
using Table = std::vector<Entry>;

std::optional<Table> Read(const std::string& bytes) {
  try {
    ItemReader items(bytes);
    Table table(high_scores::kEntries);
    for (Entry& entry : table) {
      for (int c = 0; c < high_scores::kNameLength; ++c) {
        const int16_t stored = IntegerOf(items.ReadNumber());
        if (stored < 0) return std::nullopt;  // the game stops on such a table (5)
        entry.name += static_cast<char>(static_cast<uint8_t>(high_scores::CharacterCode(stored)));
      }
      entry.score = IntegerOf(items.ReadNumber());
    }
    return table;
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

std::string Written(const Table& table) {
  std::string file;
  for (const Entry& entry : table) {
    for (unsigned char c : entry.name)
      file.append(FormatNumber(high_scores::StoredCharacter(c))).append(" ");
    file.append(FormatNumber(entry.score)).append(" ");
  }
  return file;
}

// Which entries of `table` are beyond those of `known`, counted as often
// as they come: of an entry that `table` holds three times and `known`
// twice, the third.
std::vector<bool> Beyond(const Table& table, Table known) {
  std::vector<bool> beyond;
  for (const Entry& entry : table) {
    auto it = std::find(known.begin(), known.end(), entry);
    beyond.push_back(it == known.end());
    if (it != known.end()) known.erase(it);
  }
  return beyond;
}

}  // namespace

std::string MergeHighScores(const std::optional<std::string>& base, const std::string& ours,
                            const std::string& theirs) {
  const std::optional<Table> own = Read(ours), other = Read(theirs);
  if (!own || !other) return ours;
  const std::optional<Table> before = base ? Read(*base) : std::nullopt;
  const std::vector<bool> added = Beyond(*other, before ? *before : *own);
  // New entries of ours, and those brought in, rank above older ones of
  // the same score, as the game puts a new score above those it equals.
  std::vector<bool> fresh = Beyond(*own, before ? *before : *other);
  Table merged = *own;
  for (size_t i = 0; i < other->size(); ++i) {
    if (!added[i]) continue;
    const Entry& entry = (*other)[i];
    size_t place = 0;
    while (place < merged.size() && (merged[place].score > entry.score ||
                                     (merged[place].score == entry.score && fresh[place])))
      ++place;
    merged.insert(merged.begin() + static_cast<long>(place), entry);
    fresh.insert(fresh.begin() + static_cast<long>(place), true);
  }
  merged.resize(high_scores::kEntries);
  return merged == *own ? ours : Written(merged);
}

bool HighScoresReadable(const std::string& bytes) { return Read(bytes).has_value(); }

void MergeHighScoreSaves(FileStore& files) {
  files.MergeSaves(high_scores::kFileName, MergeHighScores);
}

}  // namespace orv
