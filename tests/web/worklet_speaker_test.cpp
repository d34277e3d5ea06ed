// The speaker of the page's audio thread: fed what the program's host
// forwards from the tone queue, it plays exactly what the desktop's
// speaker plays from the queue itself, drops what it holds when the queue
// is cleared, and rests once a tone's tail has died away.

#include "platform/web/worklet_speaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sound/sound.h"
#include "platform/sound/speaker.h"

namespace orv {
namespace {

constexpr int kRate = 48000;
constexpr int kQuantum = 128;

// A queue's entries as the host forwards them, given to the worklet's speaker.
void ForwardTo(SpeakerFeed& feed, WorkletSpeaker& speaker, bool expect_cleared) {
  std::vector<double> entries;
  EXPECT_EQ(feed.Forward(entries), expect_cleared);
  speaker.Take(expect_cleared, entries.data(), static_cast<int>(entries.size()));
}

std::vector<float> Quanta(WorkletSpeaker& speaker, int quanta) {
  std::vector<float> out;
  for (int i = 0; i < quanta; ++i) {
    const float* block = speaker.Render(kQuantum);
    out.insert(out.end(), block, block + kQuantum);
  }
  return out;
}

TEST(WorkletSpeakerTest, ForwardedEntriesPlayAsTheDesktopsSpeakerPlaysTheQueue) {
  SoundQueue queue;
  std::shared_ptr<SpeakerFeed> forwarded = queue.ConnectSpeaker();
  SpeakerFeed direct;
  const struct {
    double frequency;
    int ticks;
  } tune[] = {{440, 12}, {0, 2}, {1760, 9}, {65, 30}, {0, 4}, {523.25, 7}};
  for (const auto& note : tune) {
    queue.Add(note.frequency > 0 ? SoundKind::Tone : SoundKind::Gap, note.frequency, note.ticks, 0);
    direct.Push(note.frequency, note.ticks);
  }
  WorkletSpeaker worklet(kRate);
  ForwardTo(*forwarded, worklet, false);
  // The desktop's speaker on the queue's own feed, by the same blocks.
  Speaker desktop(kRate, SpeakerLevel(kDefaultVolume));
  const int quanta = 200;  // about half a second, past the tune's end
  std::vector<float> expected(static_cast<size_t>(quanta) * kQuantum);
  for (int i = 0; i < quanta; ++i) desktop.Play(direct, expected.data() + i * kQuantum, kQuantum);
  const std::vector<float> played = Quanta(worklet, quanta);
  EXPECT_EQ(played, expected);
  EXPECT_GT(*std::max_element(played.begin(), played.end()), 0.1f);
}

TEST(WorkletSpeakerTest, AClearedQueueSilencesItAtOnceAndItRestsAfterTheToneDiesAway) {
  SoundQueue queue;
  std::shared_ptr<SpeakerFeed> feed = queue.ConnectSpeaker();
  WorkletSpeaker worklet(kRate);
  EXPECT_TRUE(worklet.Resting());
  queue.Add(SoundKind::Tone, 440, 100, 0);  // about 170 ms
  ForwardTo(*feed, worklet, false);
  EXPECT_FALSE(worklet.Resting());
  Quanta(worklet, 10);
  // StopSound, then the next tone: the first is dropped, the second follows at once.
  queue.Clear(0);
  queue.Add(SoundKind::Tone, 880, 3, 0);  // about 5 ms
  ForwardTo(*feed, worklet, true);
  std::vector<float> after = Quanta(worklet, 40);
  float loudest_late = 0;
  for (size_t i = 15 * kQuantum; i < after.size(); ++i)
    loudest_late = std::max(loudest_late, std::abs(after[i]));
  EXPECT_LT(loudest_late, 1e-3f) << "the cleared tone still sounds";
  EXPECT_TRUE(worklet.Resting());
}

}  // namespace
}  // namespace orv
