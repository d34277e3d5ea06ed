// The speaker on the SDL audio device, where no PulseAudio server answers
// or the player asks SDL for another driver. The audio thread pulls the
// queue's entries from the speaker feed (which locks) and synthesises
// them; the synthesiser itself is touched by the audio thread only.
//
// With SDL's PulseAudio driver a silent speaker costs the game nothing:
// once the speaker is at rest and nothing is queued, the callback sleeps
// in the feed until the machine queues an entry, and the audio thread with
// it. (SDL's own pause would not do: a paused device goes on sending
// silence at the full rate.) The stream runs dry meanwhile, which is
// silence too, but keeps the server busy; the entry that wakes the
// callback starts its next buffer, which the server plays at once. With
// the other drivers the callback plays on: ALSA, for one, takes a device
// that ran dry for a fault and says so on standard error.

#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <iostream>
#include <string_view>

#include "platform/sdl/output_level.h"
#include "platform/sdl/pulse_audio.h"
#include "platform/sound/sound.h"
#include "platform/sound/speaker.h"

namespace orv {

namespace {

constexpr int kSampleRate = 48000;

class SdlAudioDevice : public SdlAudio {
 public:
  ~SdlAudioDevice() override {
    if (feed_) feed_->StopWaits();               // a sleeping callback returns
    if (device_) SDL_CloseAudioDevice(device_);  // waits for the callback to end
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Start(SoundQueue& queue, std::shared_ptr<OutputLevel> level, int buffer_samples) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(buffer_samples);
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
    const char* driver = SDL_GetCurrentAudioDriver();
    rests_ = driver && std::string_view(driver) == "pulseaudio";
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

 private:
  static void Callback(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<SdlAudioDevice*>(self);
    float* samples = reinterpret_cast<float*>(stream);
    const int count = bytes / static_cast<int>(sizeof(float));
    if (audio->rests_) audio->speaker_->PlayOrRest(*audio->feed_, samples, count);
    else audio->speaker_->Play(*audio->feed_, samples, count);
    audio->level_->Apply(samples, count);
  }

  std::shared_ptr<SpeakerFeed> feed_;
  std::unique_ptr<Speaker> speaker_;
  std::shared_ptr<OutputLevel> level_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  bool rests_ = false;  // stops while the speaker is at rest
};

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(SoundQueue& queue, std::shared_ptr<OutputLevel> level,
                                         int buffer_samples) {
  // PulseAudio (or PipeWire's PulseAudio server) on a stream of the game's
  // own, unless the player asks SDL for another driver.
  const char* driver = SDL_getenv("SDL_AUDIODRIVER");
  if (!driver || !*driver || SDL_strcasecmp(driver, "pulseaudio") == 0) {
    std::string why;
    if (std::unique_ptr<SdlAudio> pulse = OpenPulseAudio(queue, level, buffer_samples, why)) return pulse;
  }
  auto audio = std::make_unique<SdlAudioDevice>();
  if (!audio->Start(queue, std::move(level), buffer_samples)) {
    std::cerr << "orvantis: no sound: " << SDL_GetError() << "\n";
    return nullptr;
  }
  return audio;
}

}  // namespace orv
