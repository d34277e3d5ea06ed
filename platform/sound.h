#pragma once
// The PC speaker's tone queue and the music state of music strings.
// (Filled in with the speaker: music-string reader, queue, synthesis.)

#include <cstdint>
#include <mutex>

#include "platform/time.h"

namespace orv {

// The queue of tones and gaps that the speaker plays, shared between the
// machine (which fills it) and the host's audio thread (which renders it).
class SoundQueue {
 public:
  // Stops all sound and empties the queue.
  void Clear();
};

// Tempo, default length, octave, articulation and mode of music strings.
struct MusicState {
  int tempo = 120;
  int length = 4;
  int octave = 4;
  enum class Articulation { Normal, Legato, Staccato } articulation = Articulation::Normal;
  bool background = false;
};

}  // namespace orv
