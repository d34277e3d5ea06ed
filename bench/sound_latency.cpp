// Key to sound: how long after a key press its sound is heard, and
// whether the sound breaks up (bench/sound_latency.sh runs it). The sound
// goes to a PulseAudio null sink, whose monitor it records.
//
//   sound_latency game --source NAME [--listen S] [--presses N]
//   sound_latency device --source NAME [--tune S] [--tones N] [--samples N]
//   sound_latency stamps --source NAME
//
// `game`: the game runs beside it and has the keyboard focus. It listens
// for S seconds (default 0) while the intro tune plays, skips the intro
// (Space three times, a second apart), waits for the menu and presses Down
// N times (default 20), 350 to 400 ms apart: the menu moves its highlight
// and plays a short tone. Keys go through XTest. The speaker is at rest
// before every press, so the audio device has stopped.
//
// `device`: it opens the game's speaker on the SDL audio device itself,
// with a buffer of N samples (default: the game's) and a tone queue of its
// own, plays an eighth-note tune for S seconds (default 0), then keeps the
// device running on silence and N times (default 20), 150 to 200 ms apart,
// drops the silence and queues a short tone, as the machine does when a
// tone is queued while the device runs. That is the longest way a sound
// can take through the device: it waits for the next buffer.
//
// `stamps`: the presses are someone else's (bench/web_figures.py presses
// keys in the browser). Once it records it says "recording" on standard
// output; each press's moment then comes on standard input, as seconds of
// the monotonic clock taken just before the key went out, one a line,
// until the input ends.
//
// Every press and every queued tone is stamped with the monotonic clock
// just before it goes out. The recording is in fragments of about a
// millisecond, each stamped as it arrives; the latency is the time from the
// stamp to the arrival of the first sample above -60 dB of full scale
// (see Latency), measured only where it was quiet for 50 ms before.
//
// A dropout is a stretch of at least half a millisecond of exact zeros
// that cuts off a sample above -80 dB: the sound server ran out of data and
// played silence in the middle of a sound. The speaker's own silences never
// do that: it comes to rest only once its output is below -120 dB.
//
// It prints the figures in words and, for scripts, one line
//   events=N heard=N median_ms=X p90_ms=X max_ms=X dropouts=N seconds=X

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <pulse/pulseaudio.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/output_level.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sound/sound.h"
#include "platform/sound/speaker.h"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int kRate = 48000;
// The sink renders blocks of this many samples, as the game's own stream
// had it render them (a 1024-sample buffer: blocks of 255 samples), so that
// the sink is as quick to play a new stream whether the game's last one is
// there or has gone. With no stream asking for a latency it would render
// in blocks of two seconds, and its monitor would hand them on as late.
constexpr int kFragment = 256;  // samples
constexpr float kHeard = 1e-3f;                   // -60 dB
constexpr float kAudible = 1e-4f;                 // -80 dB
constexpr int kDropoutSamples = kRate / 2000;     // half a millisecond
constexpr double kQuietBefore = 0.05;             // seconds

struct Fragment {
  Clock::time_point arrival;
  size_t first;  // index of its first sample
  size_t count;
};

class Capture {
 public:
  ~Capture() {
    if (stream_) pa_stream_unref(stream_);
    if (context_) pa_context_unref(context_);
    if (loop_) pa_mainloop_free(loop_);
  }

  // Connects to the server of PULSE_SERVER and starts recording `source`.
  bool Open(const char* source) {
    loop_ = pa_mainloop_new();
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "sound_latency");
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return Fail("connect");
    while (pa_context_get_state(context_) != PA_CONTEXT_READY)
      if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) || pa_mainloop_iterate(loop_, 1, nullptr) < 0)
        return Fail("connect");
    pa_sample_spec sample{};
    sample.format = PA_SAMPLE_FLOAT32LE;
    sample.rate = kRate;
    sample.channels = 1;
    stream_ = pa_stream_new(context_, "monitor", &sample, nullptr);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = kFragment * sizeof(float);
    pa_stream_set_read_callback(stream_, &Capture::Readable, this);
    if (pa_stream_connect_record(stream_, source, &attr, PA_STREAM_ADJUST_LATENCY) < 0) return Fail(source);
    while (pa_stream_get_state(stream_) != PA_STREAM_READY)
      if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)) || pa_mainloop_iterate(loop_, 1, nullptr) < 0)
        return Fail(source);
    return true;
  }

  // Starts recording and returns once the sink delivers.
  bool Start() {
    reader_ = std::thread([this] { Run(); });
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(5);
    while (!delivering_ && Clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!delivering_) std::fprintf(stderr, "sound_latency: the sink delivers nothing\n");
    return delivering_;
  }

  void Stop() {
    stop_ = true;
    pa_mainloop_wakeup(loop_);
    reader_.join();
  }

  // Only after Stop.
  const std::vector<float>& samples() const { return samples_; }
  const std::vector<Fragment>& fragments() const { return fragments_; }

 private:
  bool Fail(const char* what) {
    std::fprintf(stderr, "sound_latency: cannot record (%s): %s\n", what, pa_strerror(pa_context_errno(context_)));
    return false;
  }

  void Run() {
    // The recorder must not be the one that is late under load.
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    while (!stop_ && pa_mainloop_iterate(loop_, 1, nullptr) >= 0) {
    }
  }

  static void Readable(pa_stream* stream, size_t, void* self) {
    auto* capture = static_cast<Capture*>(self);
    const Clock::time_point now = Clock::now();
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
      const size_t count = bytes / sizeof(float);
      capture->fragments_.push_back({now, capture->samples_.size(), count});
      if (data) {
        const float* x = static_cast<const float*>(data);
        capture->samples_.insert(capture->samples_.end(), x, x + count);
      } else {
        capture->samples_.insert(capture->samples_.end(), count, 0.0f);  // a hole
      }
      pa_stream_drop(stream);
    }
    capture->delivering_ = true;
  }

  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::thread reader_;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> delivering_ = false;
  std::vector<float> samples_;
  std::vector<Fragment> fragments_;
};

class Keyboard {
 public:
  bool Open() {
    display_ = XOpenDisplay(nullptr);
    int event, error, major, minor;
    if (!display_ || !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
      std::fprintf(stderr, "sound_latency: no X display with the XTest extension\n");
      return false;
    }
    return true;
  }
  ~Keyboard() {
    if (display_) XCloseDisplay(display_);
  }

  // Presses the key and returns the moment just before it went out.
  Clock::time_point Press(const char* keysym) {
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym));
    const Clock::time_point sent = Clock::now();
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XFlush(display_);
    return sent;
  }

  void Release(const char* keysym) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XStringToKeysym(keysym)), False, CurrentTime);
    XFlush(display_);
  }

  void Tap(const char* keysym) {
    Press(keysym);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Release(keysym);
  }

 private:
  Display* display_ = nullptr;
};

// Seconds from `press` to the first loud sample after it, as it played:
// the sink renders a block as it begins to play it and its monitor hands
// the block on at once, so a sample plays when its block arrived plus its
// place in the block. Negative when none came within half a second, or
// when it was not quiet for a while before. (A clock made of sample counts
// across blocks would run wrong: the server renders silence ahead and
// rewinds it when a new stream comes, and the monitor has that silence.)
double Latency(const std::vector<float>& samples, const std::vector<Fragment>& fragments,
               Clock::time_point press) {
  const Clock::time_point quiet_from = press - std::chrono::duration_cast<Clock::duration>(Seconds(kQuietBefore));
  const Clock::time_point give_up = press + std::chrono::milliseconds(500);
  size_t block = 0;  // the first fragment of the block that arrived with this one
  for (size_t n = 0; n < fragments.size(); ++n) {
    const Fragment& f = fragments[n];
    if (n == 0 || Seconds(f.arrival - fragments[n - 1].arrival).count() > 2e-4) block = n;
    if (f.arrival < quiet_from || f.arrival > give_up) continue;
    for (size_t i = f.first; i < f.first + f.count; ++i) {
      if (std::abs(samples[i]) < kHeard) continue;
      const Clock::time_point played =
          fragments[block].arrival + std::chrono::duration_cast<Clock::duration>(
                                         Seconds(static_cast<double>(i - fragments[block].first) / kRate));
      return played <= press ? -1 : Seconds(played - press).count();
    }
  }
  return -1;
}

int Dropouts(const std::vector<float>& samples) {
  int dropouts = 0;
  float last = 0;  // the last sample that was not exactly zero
  size_t zeros = 0;
  for (float x : samples) {
    if (x != 0) {
      last = x;
      zeros = 0;
      continue;
    }
    if (++zeros == kDropoutSamples && std::abs(last) >= kAudible) ++dropouts;
  }
  return dropouts;
}

double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const size_t i = static_cast<size_t>(std::ceil(q * values.size())) - 1;
  return values[std::min(i, values.size() - 1)];
}

int Usage() {
  std::fprintf(stderr,
               "usage: sound_latency game --source NAME [--listen S] [--presses N]\n"
               "       sound_latency device --source NAME [--tune S] [--tones N] [--samples N]\n"
               "       sound_latency stamps --source NAME\n");
  return 2;
}

void Sleep(double seconds) { std::this_thread::sleep_for(Seconds(seconds)); }

// The menu's answer to Down, with the intro before it.
bool RunGame(double listen, int events, std::vector<Clock::time_point>& sent) {
  Keyboard keyboard;
  if (!keyboard.Open()) return false;
  Sleep(listen);
  for (int i = 0; i < 3; ++i) {
    keyboard.Tap("space");
    Sleep(1);
  }
  Sleep(3);  // the wipe and the menu's rings
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> spread(0.35, 0.40);
  for (int i = 0; i < events; ++i) {
    sent.push_back(keyboard.Press("Down"));
    Sleep(0.03);
    keyboard.Release("Down");
    Sleep(spread(random) - 0.03);
  }
  return true;
}

// Tones queued while the device runs, with a tune before them.
bool RunDevice(double tune, int events, int buffer_samples, std::vector<Clock::time_point>& sent) {
  using orv::SoundKind;
  orv::SoundQueue queue;
  std::unique_ptr<orv::SdlAudio> audio = orv::SdlAudio::Open(queue, std::make_shared<orv::OutputLevel>(), buffer_samples);
  if (!audio) return false;
  Sleep(1);  // the sink takes up the device's latency
  auto now = [] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  };
  // Eighth notes at tempo 255 (61 queue ticks and a gap of 7), across the
  // octaves the game uses.
  const double notes[] = {65, 131, 262, 523, 1047, 330, 1760, 98};
  const double note_seconds = orv::QueueTicksToNanos(68) / 1e9;
  for (int played = 0; played * note_seconds < tune; ++played) {
    while (queue.Full(now())) Sleep(0.01);
    queue.Add(SoundKind::Tone, notes[played % 8], 61, now());
    queue.Add(SoundKind::Gap, 0, 7, now());
  }
  Sleep((queue.AllFinished(now()) - now()) / 1e9);  // the tune plays out
  // Silence that keeps the device running, a minute long.
  const int kMinute = static_cast<int>(60 * orv::kQueueTickHz);
  queue.Add(SoundKind::Rest, 0, kMinute, now());
  Sleep(0.5);
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> spread(0.15, 0.20);
  for (int i = 0; i < events; ++i) {
    sent.push_back(Clock::now());
    queue.Clear(now());
    queue.Add(SoundKind::Tone, 440, 20, now());  // about 34 ms
    queue.Add(SoundKind::Rest, 0, kMinute, now());
    Sleep(spread(random));
  }
  return true;
}

// Presses made by someone else, their moments read from standard input.
bool ReadStamps(std::vector<Clock::time_point>& sent) {
  std::printf("recording\n");
  std::fflush(stdout);
  char line[64];
  while (std::fgets(line, sizeof line, stdin))
    sent.push_back(Clock::time_point(std::chrono::duration_cast<Clock::duration>(Seconds(std::atof(line)))));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string mode = argv[1];
  if (mode != "game" && mode != "device" && mode != "stamps") return Usage();
  const bool game = mode == "game";
  const char* source = nullptr;
  double before = 0;
  int events = 20;
  int buffer_samples = orv::kAudioBufferSamples;
  for (int i = 2; i < argc; ++i) {
    const bool value = i + 1 < argc;
    const std::string option = argv[i];
    if (option == "--source" && value) source = argv[++i];
    else if (option == (game ? "--listen" : "--tune") && value) before = std::atof(argv[++i]);
    else if (option == (game ? "--presses" : "--tones") && value) events = std::atoi(argv[++i]);
    else if (!game && option == "--samples" && value) buffer_samples = std::atoi(argv[++i]);
    else return Usage();
  }
  if (!source || events < 1 || buffer_samples < 16 || buffer_samples > 8192) return Usage();

  Capture capture;
  if (!capture.Open(source)) return 1;
  const Clock::time_point start = Clock::now();
  if (!capture.Start()) {
    capture.Stop();
    return 1;
  }
  std::vector<Clock::time_point> sent;
  const bool ran = mode == "stamps" ? ReadStamps(sent)
                   : game         ? RunGame(before, events, sent)
                                  : RunDevice(before, events, buffer_samples, sent);
  if (mode == "stamps") events = static_cast<int>(sent.size());
  Sleep(0.5);  // the last sound is recorded
  capture.Stop();
  if (!ran) return 1;
  const double seconds = Seconds(Clock::now() - start).count();

  std::vector<double> heard;
  for (Clock::time_point t : sent) {
    const double latency = Latency(capture.samples(), capture.fragments(), t);
    if (latency >= 0) heard.push_back(latency * 1000);
  }
  const int dropouts = Dropouts(capture.samples());
  std::printf("%zu of %d %s heard; %.0f s recorded, %d dropouts\n", heard.size(), events,
              mode == "device" ? "tones" : "presses", seconds, dropouts);
  if (heard.empty()) {
    std::printf("events=%d heard=0 dropouts=%d seconds=%.1f\n", events, dropouts, seconds);
    return 1;
  }
  const double median = Quantile(heard, 0.5), p90 = Quantile(heard, 0.9), most = Quantile(heard, 1);
  std::printf("%s to sound: median %.1f ms, 90 %% within %.1f ms, at most %.1f ms\n",
              mode == "device" ? "queue" : "key", median, p90, most);
  std::printf("events=%d heard=%zu median_ms=%.1f p90_ms=%.1f max_ms=%.1f dropouts=%d seconds=%.1f\n",
              events, heard.size(), median, p90, most, dropouts, seconds);
  return 0;
}
