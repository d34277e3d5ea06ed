// The speaker on a PulseAudio stream that lives only while it sounds.
//
// The connection to the server runs in PulseAudio's threaded main loop,
// which renders the speaker's samples as the server asks for them. The
// speaker's own thread sleeps in the feed while nothing is queued; the
// first entry makes it open a stream and fill its whole buffer at once
// (the entry at its first sample), which starts it. Once the speaker has
// come to rest the stream is drained: it goes when what it holds has
// played, or carries on when an entry comes first.

#include "platform/sdl/pulse_audio.h"

#include <SDL.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/sdl/output_level.h"
#include "platform/sound/sound.h"
#include "platform/sound/speaker.h"

namespace orv {

namespace {

constexpr int kSampleRate = 48000;
// How often a drain in progress is looked at while the feed is watched.
constexpr Nanos kDrainCheck = 10 * kMillisecond;

// The threaded main loop's lock, held while the object lives.
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

class PulseSpeaker final : public SdlAudio {
 public:
  PulseSpeaker(std::shared_ptr<OutputLevel> level, int buffer_samples)
      : level_(std::move(level)), buffer_samples_(buffer_samples), block_(2 * buffer_samples) {}

  ~PulseSpeaker() override {
    if (thread_.joinable()) {
      stopping_ = true;
      feed_->StopWaits();
      {
        LoopLock lock(loop_);
        pa_threaded_mainloop_signal(loop_, 0);
      }
      thread_.join();
    }
    if (!loop_) return;
    {
      LoopLock lock(loop_);
      CloseStream();
      if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
      }
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }

  bool Start(SoundQueue& queue, std::string& error) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) {
      error = "PulseAudio's main loop did not start";
      return false;
    }
    // The main loop's thread renders the sound: it must not be the one
    // that is late when every core is busy, no more than SDL's audio thread.
    pa_threaded_mainloop_once_unlocked(
        loop_, [](pa_threaded_mainloop*, void*) { SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL); },
        nullptr);
    {
      LoopLock lock(loop_);
      if (!Connect(error)) return false;
    }
    speaker_ = std::make_unique<Speaker>(kSampleRate, SpeakerLevel(kDefaultVolume));
    feed_ = queue.ConnectSpeaker();
    thread_ = std::thread([this] { Run(); });
    return true;
  }

 private:
  void Run() {
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);  // it starts the sound
    while (!stopping_) {
      feed_->WaitForEntries();
      if (stopping_) break;
      // Without a server what is queued cannot be played: it is dropped,
      // and the next entry tries the server again.
      if (!Sound()) feed_->Clear();
    }
  }

  // The connection to the server, which stays while the game runs.
  bool Connect(std::string& error) {
    if (context_) {
      if (pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
      pa_context_unref(context_);
    }
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Orvantis");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "orvantis");
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Orvantis", properties);
    pa_proplist_free(properties);
    if (!context_) {
      error = "no PulseAudio context";
      return false;
    }
    pa_context_set_state_callback(context_, &PulseSpeaker::Signal, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
      for (pa_context_state_t state; (state = pa_context_get_state(context_)) != PA_CONTEXT_READY;) {
        if (!PA_CONTEXT_IS_GOOD(state)) break;
        pa_threaded_mainloop_wait(loop_);
      }
    }
    if (pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
    error = std::string("no PulseAudio server: ") + pa_strerror(pa_context_errno(context_));
    return false;
  }

  // From an entry queued to the speaker at rest with its sound played;
  // false when the server could not be reached or went away.
  bool Sound() {
    LoopLock lock(loop_);
    std::string error;
    if (!Connect(error) || !OpenStream()) return false;
    bool good = true;
    while (!stopping_) {
      if (pa_stream_get_state(stream_) != PA_STREAM_READY) {
        good = false;
        break;
      }
      if (!resting_) {
        pa_threaded_mainloop_wait(loop_);  // the main loop writes until the speaker rests
        continue;
      }
      if (!EntryBeforePlayedOut()) break;
      resting_ = false;
      Fill();  // the server may not ask again before it has data
    }
    CloseStream();
    return good;
  }

  bool OpenStream() {
    pa_sample_spec sample_format{};
    sample_format.format = PA_SAMPLE_FLOAT32NE;
    sample_format.rate = kSampleRate;
    sample_format.channels = 1;
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
    stream_ = pa_stream_new_with_proplist(context_, "PC speaker", &sample_format, nullptr, properties);
    pa_proplist_free(properties);
    if (!stream_) return false;
    pa_stream_set_state_callback(stream_, &PulseSpeaker::StreamSignal, this);
    pa_stream_set_write_callback(stream_, &PulseSpeaker::Writable, this);
    // What SDL's PulseAudio driver asks of the server for an SDL buffer of
    // that many samples, with which the speaker played through every core
    // busy: a latency of twice the buffer, asked for in halves. The stream
    // starts playing once its buffer is full, which the first write makes it.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(2 * buffer_samples_ * sizeof(float));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(buffer_samples_ / 2 * sizeof(float));
    attr.fragsize = static_cast<uint32_t>(-1);
    resting_ = false;
    if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
      CloseStream();
      return false;
    }
    for (pa_stream_state_t state; (state = pa_stream_get_state(stream_)) != PA_STREAM_READY;) {
      if (!PA_STREAM_IS_GOOD(state)) {
        CloseStream();
        return false;
      }
      pa_threaded_mainloop_wait(loop_);
    }
    return true;
  }

  void CloseStream() {
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }

  // Writes what the server asks for, up to the speaker's rest; under the
  // loop's lock (in the main loop's thread when the server asks).
  void Fill() {
    size_t wanted = pa_stream_writable_size(stream_);
    if (wanted == static_cast<size_t>(-1)) return;
    while (wanted >= sizeof(float) && !resting_) {
      const int count = static_cast<int>(std::min(wanted / sizeof(float), block_.size()));
      speaker_->Play(*feed_, block_.data(), count);
      level_->Apply(block_.data(), count);
      if (pa_stream_write(stream_, block_.data(), count * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
      wanted -= count * sizeof(float);
      if (speaker_->AtRest() && feed_->size() == 0) {
        resting_ = true;
        pa_threaded_mainloop_signal(loop_, 0);
      }
    }
  }

  // Lets what the stream holds play out, watching the feed meanwhile (the
  // lock let go): true when an entry came first.
  bool EntryBeforePlayedOut() {
    pa_operation* drain = pa_stream_drain(stream_, nullptr, nullptr);
    bool entry = false;
    for (;;) {
      pa_threaded_mainloop_unlock(loop_);
      entry = feed_->WaitForEntries(kDrainCheck);
      pa_threaded_mainloop_lock(loop_);
      if (entry || stopping_ || !drain || pa_operation_get_state(drain) != PA_OPERATION_RUNNING) break;
    }
    if (drain) {
      if (pa_operation_get_state(drain) == PA_OPERATION_RUNNING) pa_operation_cancel(drain);
      pa_operation_unref(drain);
    }
    return entry && !stopping_;
  }

  static void Signal(pa_context*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseSpeaker*>(self)->loop_, 0);
  }
  static void StreamSignal(pa_stream*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseSpeaker*>(self)->loop_, 0);
  }
  static void Writable(pa_stream*, size_t, void* self) {
    auto* speaker = static_cast<PulseSpeaker*>(self);
    if (!speaker->resting_) speaker->Fill();
  }

  std::shared_ptr<OutputLevel> level_;
  int buffer_samples_;
  std::vector<float> block_;
  std::unique_ptr<Speaker> speaker_;
  std::shared_ptr<SpeakerFeed> feed_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;  // under the loop's lock
  pa_stream* stream_ = nullptr;    // under the loop's lock
  bool resting_ = false;           // under the loop's lock: the speaker came to rest in this stream
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<SdlAudio> OpenPulseAudio(SoundQueue& queue, std::shared_ptr<OutputLevel> level,
                                         int buffer_samples, std::string& error) {
  auto speaker = std::make_unique<PulseSpeaker>(std::move(level), buffer_samples);
  if (!speaker->Start(queue, error)) return nullptr;
  return speaker;
}

}  // namespace orv
