#pragma once
// The PC speaker on a PulseAudio stream of its own (PipeWire's PulseAudio
// server answers the same): a stream only while the speaker sounds. When
// the speaker comes to rest and what it wrote has played, the stream goes;
// the next entry makes a new one on the connection to the server, which
// stays open, and starts it with its first block. A game at rest then costs
// the sound server nothing, and the sound card may suspend. SDL's own
// PulseAudio driver cannot do that: its stream stays open and, run dry,
// keeps the server busy (0.6 to 1.6 % of a core) as long as the game runs.

#include <memory>
#include <string>

#include "platform/sdl/sdl_audio.h"

namespace orv {

// Null, with the reason in `error`, when no PulseAudio server answers.
std::unique_ptr<SdlAudio> OpenPulseAudio(SoundQueue& queue, std::shared_ptr<OutputLevel> level,
                                         int buffer_samples, std::string& error);

}  // namespace orv
