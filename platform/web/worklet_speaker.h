#pragma once
// The PC speaker as the page's audio thread plays it (site/orvantis-speaker.js
// runs it in an AudioWorklet, compiled on its own as orvantis-speaker.wasm):
// the desktop's speaker, playing a copy of the tone queue that the
// program's host forwards to it as the entries are queued (SpeakerFeed's
// Forward), rendered a block of the audio thread at a time. Host-free, so
// that the native build tests it.

#include <memory>
#include <vector>

#include "platform/sound/sound.h"
#include "platform/sound/speaker.h"

namespace orv {

class WorkletSpeaker {
 public:
  // The longest block the audio thread asks for (its quantum is 128).
  static constexpr int kMaxBlock = 1024;

  explicit WorkletSpeaker(int sample_rate);

  // Entries forwarded by the host: frequency and ticks, one after the
  // other; `cleared`: the queue was cleared before them, so what sounds
  // or waits here is dropped first.
  void Take(bool cleared, const double* entries, int count);
  // The next `frames` samples (at most kMaxBlock).
  const float* Render(int frames);
  // Nothing left to play and the speaker at rest: the audio may stop.
  bool Resting();

 private:
  Speaker speaker_;
  SpeakerFeed feed_;
  std::vector<float> block_;
};

}  // namespace orv
