// The merge of two copies' halls of fame: the entries another copy added
// since this one read the table come in at their places, the best seven
// stay, and a copy alone saves exactly what it wrote.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontend/high_score_merge.h"
#include "tests/support/high_scores.h"

namespace orv {
namespace {

// A table of up to seven "name score" entries, the rest blank with 0.
struct Rows {
  std::vector<std::pair<std::string, int>> rows;
};
std::string Table(const Rows& t) {
  std::vector<std::string> names(7);
  std::vector<int> scores(7, 0);
  for (size_t i = 0; i < t.rows.size(); ++i) {
    names[i] = t.rows[i].first;
    scores[i] = t.rows[i].second;
  }
  return HighScoreFile(names, scores);
}

const Rows kShipped{{{"Ace", 700}, {"Bea", 600}, {"Cid", 500}, {"Dot", 400}, {"Eve", 300},
                     {"Fay", 200}, {"Gus", 100}}};

TEST(HighScoreMergeTest, TheOtherCopysNewEntriesComeInAtTheirPlaces) {
  const struct {
    const char* what;
    std::optional<Rows> base;
    Rows ours, theirs, saved;
  } cases[] = {
      {"each copy entered one name",
       kShipped,
       {{{"Ace", 700}, {"Bea", 600}, {"Ann", 550}, {"Cid", 500}, {"Dot", 400}, {"Eve", 300}, {"Fay", 200}}},
       {{{"Bob", 650}, {"Ace", 700}, {"Bea", 600}, {"Cid", 500}, {"Dot", 400}, {"Eve", 300}, {"Fay", 200}}},
       {{{"Ace", 700}, {"Bob", 650}, {"Bea", 600}, {"Ann", 550}, {"Cid", 500}, {"Dot", 400}, {"Eve", 300}}}},
      {"an equal score of the other copy's goes below ours and above the older one",
       kShipped,
       {{{"Ace", 700}, {"Ann", 600}, {"Bea", 600}, {"Cid", 500}, {"Dot", 400}, {"Eve", 300}, {"Fay", 200}}},
       {{{"Ace", 700}, {"Bob", 600}, {"Bea", 600}, {"Cid", 500}, {"Dot", 400}, {"Eve", 300}, {"Fay", 200}}},
       {{{"Ace", 700}, {"Ann", 600}, {"Bob", 600}, {"Bea", 600}, {"Cid", 500}, {"Dot", 400}, {"Eve", 300}}}},
      {"a blank table: both names of 0 above the blanks",
       Rows{},
       {{{"Ann", 0}}},
       {{{"Bob", 0}}},
       {{{"Ann", 0}, {"Bob", 0}}}},
      {"the same name and score entered in both copies: two games, two entries",
       kShipped,
       {{{"Ace", 700}, {"Ann", 650}, {"Bea", 600}, {"Cid", 500}, {"Dot", 400}, {"Eve", 300}, {"Fay", 200}}},
       {{{"Ace", 700}, {"Ann", 650}, {"Bea", 600}, {"Cid", 500}, {"Dot", 400}, {"Eve", 300}, {"Fay", 200}}},
       {{{"Ace", 700}, {"Ann", 650}, {"Ann", 650}, {"Bea", 600}, {"Cid", 500}, {"Dot", 400}, {"Eve", 300}}}},
      {"the other copy's entries pushing ours out",
       kShipped,
       {{{"Ace", 700}, {"Bea", 600}, {"Cid", 500}, {"Dot", 400}, {"Eve", 300}, {"Fay", 200}, {"Ann", 150}}},
       {{{"Bo1", 900}, {"Bo2", 890}, {"Bo3", 880}, {"Bo4", 870}, {"Bo5", 860}, {"Bo6", 850}, {"Bo7", 840}}},
       {{{"Bo1", 900}, {"Bo2", 890}, {"Bo3", 880}, {"Bo4", 870}, {"Bo5", 860}, {"Bo6", 850}, {"Bo7", 840}}}},
      {"no table read before: what theirs holds beyond ours",
       std::nullopt,
       {{{"Ann", 50}}},
       {{{"Bob", 70}}},
       {{{"Bob", 70}, {"Ann", 50}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::string> base = c.base ? std::optional(Table(*c.base)) : std::nullopt;
    EXPECT_EQ(MergeHighScores(base, Table(c.ours), Table(c.theirs)), Table(c.saved));
  }
}

// Whatever the other file holds, when it brings nothing new the save is
// this copy's own, to the byte: unsorted tables, numbers written otherwise
// than the game writes them, a broken file.
TEST(HighScoreMergeTest, NothingNewLeavesOursAsWritten) {
  const std::string unsorted =
      Table({{{"Low", 5}, {"Top", 900}, {"Mid", 300}, {"Ann", 60}, {"A", 0}, {"B", 0}, {"C", 0}}});
  // As the game enters 70 into it: above the first entry it reaches.
  const std::string ours =
      Table({{{"New", 70}, {"Low", 5}, {"Top", 900}, {"Mid", 300}, {"Ann", 60}, {"A", 0}, {"B", 0}}});
  const std::string broken_numbers = std::string(10, '9') + " 1 2";
  const struct {
    const char* what;
    std::string theirs;
  } cases[] = {
      {"the table as this copy read it", unsorted},
      {"too few numbers", "1 2 3"},
      {"a number beyond 16 bits", broken_numbers},
      {"a name character below 0", " -4 " + unsorted},
      {"no table at all", "\x1a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MergeHighScores(unsorted, ours, c.theirs), ours);
  }
  // The same entries written with other numbers (9 for 3, squares that
  // round to the same code) are the same entries.
  std::string loose = unsorted;
  for (size_t at = 0; (at = loose.find(" 1024 ", at)) != std::string::npos; at += 6)
    loose.replace(at, 6, " 1030 ");
  ASSERT_NE(loose, unsorted);
  EXPECT_EQ(MergeHighScores(unsorted, ours, loose), ours);
}

}  // namespace
}  // namespace orv
