// The page's speaker in its audio thread: forwarded entries, rendered by the block.

#include "platform/web/worklet_speaker.h"

#include <algorithm>

namespace orv {

WorkletSpeaker::WorkletSpeaker(int sample_rate)
    : speaker_(sample_rate, SpeakerLevel(kDefaultVolume)), block_(kMaxBlock) {}

void WorkletSpeaker::Take(bool cleared, const double* entries, int count) {
  if (cleared) feed_.Clear();
  for (int i = 0; i + 1 < count; i += 2) feed_.Push(entries[i], static_cast<int>(entries[i + 1]));
}

const float* WorkletSpeaker::Render(int frames) {
  speaker_.Play(feed_, block_.data(), std::clamp(frames, 0, kMaxBlock));
  return block_.data();
}

bool WorkletSpeaker::Resting() { return feed_.size() == 0 && speaker_.AtRest(); }

}  // namespace orv
