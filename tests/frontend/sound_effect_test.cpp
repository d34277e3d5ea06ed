// The named sound effects: what each one queues, that all of them play in
// the background, and that an unknown name ends on the error screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "platform/core/errors.h"
#include "tests/support/rig.h"

namespace orv {
namespace {

std::vector<const SoundEntry*> Entries(Machine& m, SoundKind kind) {
  std::vector<const SoundEntry*> found;
  for (const SoundEntry& e : m.sound().History())
    if (e.kind == kind) found.push_back(&e);
  return found;
}

std::string TextRow(const Machine& m, int row) {
  std::string text;
  for (int column = 1; column <= Display::kTextColumns; ++column)
    text += static_cast<char>(m.display().Cell(row, column).character);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(SoundEffectTest, MusicEffectsQueueTheirNotesInTheBackground) {
  struct Case {
    const char* kind;
    std::vector<double> notes;
    int tone_ticks, gap_ticks;
  };
  const std::vector<double> run = {98, 82, 87, 73, 65};  // G E F D C of octave 0
  const std::vector<double> explode = {98, 82, 87, 73, 65, 82};
  std::vector<double> explode3;
  for (int i = 0; i < 3; ++i) explode3.insert(explode3.end(), explode.begin(), explode.end());
  const Case cases[] = {
      {"PlayerFire", run, 22, 3},
      {"EnemyFire", {196, 165, 175, 147, 131}, 22, 3},  // an octave higher
      {"Explode", explode3, 19, 1},
      {"MenuPos", {123}, 21, 3},
      {"MenuReturn", {110}, 10, 1},
      {"WrongButton", {82}, 19, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Rig rig;
    Machine& m = rig.machine;
    SoundEffect(rig.state, c.kind);
    std::vector<const SoundEntry*> tones = Entries(m, SoundKind::Tone);
    std::vector<const SoundEntry*> gaps = Entries(m, SoundKind::Gap);
    ASSERT_EQ(tones.size(), c.notes.size());
    ASSERT_EQ(gaps.size(), c.notes.size());
    for (size_t i = 0; i < tones.size(); ++i) {
      EXPECT_EQ(tones[i]->frequency, c.notes[i]) << i;
      EXPECT_EQ(tones[i]->ticks, c.tone_ticks);
      EXPECT_EQ(gaps[i]->ticks, c.gap_ticks);
    }
    // It returned at once, with the notes still to play, and left the
    // music in the background.
    EXPECT_EQ(m.clock(), 0);
    EXPECT_TRUE(m.music().background);
  }
}

TEST(SoundEffectTest, SweepsPlayShortTonesBehindTheMenuSound) {
  struct Case {
    const char* kind;
    int first, last, step;
    size_t count;
  };
  const Case cases[] = {{"Won", 100, 1000, 10, 91}, {"Lost", 600, 102, -3, 167}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Rig rig;
    Machine& m = rig.machine;
    SoundEffect(rig.state, "MenuReturn");  // as before every game
    SoundEffect(rig.state, c.kind);
    const std::vector<SoundEntry>& played = m.sound().History();
    ASSERT_EQ(played.size(), 2 + c.count);
    for (size_t i = 0; i < c.count; ++i) {
      const SoundEntry& e = played[2 + i];
      EXPECT_EQ(e.kind, SoundKind::Tone);
      EXPECT_EQ(e.frequency, c.first + c.step * static_cast<int>(i)) << i;
      EXPECT_EQ(e.ticks, 3);  // 0.1 clock ticks
    }
    EXPECT_EQ(played.back().frequency, c.last);
    // Background: it returned once its last tone was in the queue.
    EXPECT_EQ(m.sound().Unfinished(m.clock()), SoundQueue::kCapacity);
  }
}

TEST(SoundEffectTest, UnknownKindEndsOnTheErrorScreenWithOneBeep) {
  for (const char* kind : {"explode", "Explode ", "", "Case else"}) {
    SCOPED_TRACE(kind);
    Rig rig;
    Machine& m = rig.machine;
    m.SetScreenMode(13);
    SoundEffect(rig.state, "PlayerFire");
    EXPECT_THROW(SoundEffect(rig.state, kind), ProgramEnd);
    EXPECT_EQ(m.display().mode(), 0);
    EXPECT_EQ(TextRow(m, 2), " KORB Error: Too extreme value!");
    // Nothing was played for the kind; the bell rang after the shot's
    // notes had ended.
    const std::vector<SoundEntry>& played = m.sound().History();
    ASSERT_EQ(played.size(), 11u);
    EXPECT_EQ(Entries(m, SoundKind::Bell).size(), 1u);
    EXPECT_EQ(played.back().kind, SoundKind::Bell);
    EXPECT_EQ(played.back().start, played[9].end);
  }
}

}  // namespace
}  // namespace orv
