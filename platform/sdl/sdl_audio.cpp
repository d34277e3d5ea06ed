// Placeholder: the speaker on the audio device is being written.
#include "platform/sdl/sdl_audio.h"

namespace orv {

std::unique_ptr<SdlAudio> SdlAudio::Open(SoundQueue&, int) { return nullptr; }

}  // namespace orv
