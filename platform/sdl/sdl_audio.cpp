// The speaker on the SDL audio device. The audio thread pulls the queue's
// entries from the speaker feed (which locks) and synthesises them; the
// synthesiser itself is touched by the audio thread only.

#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <iostream>

#include "platform/sdl/output_level.h"
#include "platform/sound/sound.h"
#include "platform/sound/speaker.h"

namespace orv {

namespace {

constexpr int kSampleRate = 48000;
// About 21 ms at 48 kHz: short enough that StopSound is heard at once,
// long enough that an idle machine never underruns.
constexpr int kBufferSamples = 1024;

class SdlAudioDevice : public SdlAudio {
 public:
  ~SdlAudioDevice() override {
    if (device_) SDL_CloseAudioDevice(device_);  // waits for the callback to end
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Start(SoundQueue& queue, std::shared_ptr<OutputLevel> level) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) return false;
    // The device is paused until here, so the callback never sees a
    // speaker or feed that is not there yet.
    speaker_ = std::make_unique<Speaker>(have.freq, SpeakerLevel(kDefaultVolume));
    level_ = std::move(level);
    feed_ = queue.ConnectSpeaker();
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

 private:
  static void Callback(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<SdlAudioDevice*>(self);
    float* samples = reinterpret_cast<float*>(stream);
    const int count = bytes / static_cast<int>(sizeof(float));
    audio->speaker_->Play(*audio->feed_, samples, count);
    audio->level_->Apply(samples, count);
  }

  std::shared_ptr<SpeakerFeed> feed_;
  std::unique_ptr<Speaker> speaker_;
  std::shared_ptr<OutputLevel> level_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
};

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(SoundQueue& queue, std::shared_ptr<OutputLevel> level) {
  auto audio = std::make_unique<SdlAudioDevice>();
  if (!audio->Start(queue, std::move(level))) {
    std::cerr << "orvantis: no sound: " << SDL_GetError() << "\n";
    return nullptr;
  }
  return audio;
}

}  // namespace orv
