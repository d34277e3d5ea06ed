// The browser host: what the machine asks of the host, done by the page.

#include "platform/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/host_screen.h"
#include "platform/display/render.h"
#include "platform/sound/sound.h"
#include "platform/sound/speaker.h"
#include "platform/sound/volume.h"
#include "platform/web/page_keys.h"
#include "platform/web/page_pads.h"
#include "platform/web/screen_changes.h"

// ---- The page's side (site/orvantis.js) ----

// The next event the page queued: 0 none, 1 key down, 2 key up, 3 every key
// released (the page lost the focus), 4 text typed on a device's keyboard,
// 5 an input of a game controller changed, 6 a game controller went away,
// 7 the page asks for the run so far (orvantis-world.js).
// Key events fill `code` and `key` with the event's names, text `key`;
// `chord` is set when Ctrl or the left Alt was held. A controller's events
// give its number in `pad`, the input in `input` and its value in `value`.
EM_JS(int, orv_page_next_event, (char* code, int code_size, char* key, int key_size, int* chord,
                                 int* pad, int* input, double* value), {
  const e = Orvantis.takeEvent();
  if (!e) return 0;
  stringToUTF8(e.code || "", code, code_size);
  stringToUTF8(e.key || "", key, key_size);
  HEAP32[chord >> 2] = e.chord ? 1 : 0;
  HEAP32[pad >> 2] = e.pad | 0;
  HEAP32[input >> 2] = e.input | 0;
  HEAPF64[value >> 3] = +e.value || 0;
  return e.kind;
});

EM_JS(int, orv_page_has_events, (), { return Orvantis.hasEvents() ? 1 : 0; });

// Sleeps for `ms` milliseconds; `mode` 1 ends it early when the page has
// an event, 2 also tells the page that the program waits for a key. The
// program's stack is put aside meanwhile.
EM_ASYNC_JS(void, orv_page_wait, (double ms, int mode), {
  await Orvantis.wait(ms, mode);
});

EM_JS(double, orv_page_time_of_day, (), {
  const d = new Date();
  return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() + d.getMilliseconds() / 1000;
});

// A frame in the program's memory, of which rows `first` to `first +
// count - 1` changed (a count below 0: the whole frame).
EM_JS(void, orv_page_show, (const uint8_t* rgba, int width, int height, int first, int count), {
  Orvantis.show(rgba, width, height, first, count);
});

EM_JS(void, orv_page_attach, (), { Orvantis.attach(); });
EM_JS(void, orv_page_sound_attached, (void* host), { OrvantisSound.prepare(host); });
EM_JS(void, orv_page_sound_wanted, (), { OrvantisSound.wanted(); });
// Entries of the tone queue for the speaker of the page's audio thread.
EM_JS(void, orv_page_tones, (int cleared, const double* entries, int count), {
  OrvantisSound.tones(cleared !== 0, HEAPF64.slice(entries >> 3, (entries >> 3) + count));
});
// The volume and mute that the site's storage remembers: volume * 2 + mute,
// or -1 when it remembers none.
EM_JS(int, orv_page_remembered_volume, (), { return OrvantisSound.remembered(); });
EM_JS(void, orv_page_sound_level, (double gain, int volume, int muted), {
  OrvantisSound.level(gain, volume, muted !== 0);
});
EM_JS(int, orv_page_record_asked, (), { return Orvantis.recordAsked() ? 1 : 0; });
EM_JS(void, orv_page_file_written, (const char* name), {
  Orvantis.fileWritten(UTF8ToString(name));
});
EM_JS(void, orv_page_tell, (const char* line), { Orvantis.tell(UTF8ToString(line)); });
EM_JS(void, orv_page_ended, (const char* text), { Orvantis.ended(UTF8ToString(text)); });
EM_JS(void, orv_page_offer_shipped, (const char* name), {
  Orvantis.offerShipped(UTF8ToString(name));
});
// The file of the recording to watch into `path`; 0 when the page plays a game.
EM_JS(int, orv_page_watch_asked, (char* path, int size), {
  const watched = OrvantisWorld.watchAsked();
  if (!watched) return 0;
  stringToUTF8(watched, path, size);
  return 1;
});

namespace orv {

namespace {

// The longest the program runs without giving the page a turn, should the
// machine never wait (a browser slower than the machine's pace).
constexpr Nanos kLongestTurn = 50 * kMillisecond;
// The longest single sleep; a longer wait sleeps again.
constexpr double kLongestSleepMs = 60000;

bool IsSoundKey(std::string_view code) { return code == "F8" || code == "F9" || code == "F10"; }

class PageHost final : public WebHost {
 public:
  PageHost()
      : start_ms_(emscripten_get_now()),
        time_of_day_(orv_page_time_of_day()),
        volume_(RememberedVolume()) {
    orv_page_attach();
    TellLevel();
  }

  Nanos Now() override {
    return static_cast<Nanos>((emscripten_get_now() - start_ms_) * kMillisecond);
  }

  double TimeOfDayAtStart() override { return time_of_day_; }

  // Each ask calls into the page's script.
  Nanos PollInterval() const override { return kMillisecond; }

  void Poll(std::vector<HostEvent>& events) override {
    if (Now() - last_turn_ > kLongestTurn) Sleep(0, 0);
    Pump();
    events.insert(events.end(), pending_.begin(), pending_.end());
    pending_.clear();
  }

  bool Wait(Nanos until, WaitReason reason) override {
    const int mode = reason == WaitReason::Pace ? 0 : reason == WaitReason::Key ? 2 : 1;
    return WaitPumping(*this, until, reason, pending_, screen_, [this] { Pump(); }, [&](Nanos wake, Nanos now) {
      Sleep(std::min(kLongestSleepMs, static_cast<double>(wake - now) / kMillisecond), mode);
    });
  }

  void Present(const Display& display) override {
    const RowSpan changed = changes_.Take(display);
    if (changed.none()) return;
    screen_.Render(display, Now());
    Show(changed);
  }

  void AttachSound(SoundQueue& queue) override {
    queue_ = &queue;
    orv_page_sound_attached(this);
  }

  void ProgramEnded(const Display& display) override {
    Pump();  // the sound stopped at the end reaches the audio thread
    Present(display);
    screen_.StopBlinking();
    orv_page_ended(display.mode() == 0 ? TextScreenAsUtf8(display).c_str() : "");
  }

  bool RecordAsked() override { return orv_page_record_asked() != 0; }

  void FileWritten(const std::string& name) override { orv_page_file_written(name.c_str()); }

  void Tell(const std::string& line) override { orv_page_tell(line.c_str()); }

  void OfferShipped(const std::string& name) override { orv_page_offer_shipped(name.c_str()); }

  std::string WatchAsked() override {
    char path[256];
    return orv_page_watch_asked(path, sizeof path) ? std::string(path) : std::string();
  }

  void OnRunAsked(std::function<void()> asked) override { run_asked_ = std::move(asked); }

  // ---- The page's sound ----
  // The speaker of the page's audio thread takes the entries from now on.
  void ForwardSound() {
    if (!queue_ || feed_) return;
    feed_ = queue_->ConnectSpeaker();
    forward_ = true;
  }

  // Without a worklet, the page's audio callback runs these.
  float* StartSound(int sample_rate, int frames) {
    if (!queue_) return nullptr;
    if (forward_) return nullptr;
    if (!speaker_) {
      speaker_ = std::make_unique<Speaker>(sample_rate, SpeakerLevel(kDefaultVolume));
      feed_ = queue_->ConnectSpeaker();
    }
    samples_.assign(static_cast<size_t>(frames), 0.0f);
    return samples_.data();
  }

  // Renders the next block; true when the speaker is at rest (nothing
  // queued, and the block silent), so that the page may stop its audio
  // until sound is wanted again.
  bool RenderSound() {
    speaker_->Play(*feed_, samples_.data(), static_cast<int>(samples_.size()));
    float loudest = 0;
    for (float s : samples_) loudest = std::max(loudest, s < 0 ? -s : s);
    resting_ = feed_->size() == 0 && loudest < 1e-5f;
    return resting_;
  }

 private:
  // Takes the page's events in, shows the next blink phase when it is due,
  // and hands the sound on: new entries to the audio thread's speaker, or
  // a wake-up to the page's audio callback when its speaker rests.
  void Pump() {
    if (orv_page_has_events()) TakeEvents();
    if (screen_.Turn(Now())) Show(RowSpan{});
    if (forward_) {
      forwarded_.clear();
      const bool cleared = feed_->Forward(forwarded_);
      if (cleared || !forwarded_.empty())
        orv_page_tones(cleared, forwarded_.data(), static_cast<int>(forwarded_.size()));
    } else if (resting_ && feed_ && feed_->size() > 0) {
      resting_ = false;
      orv_page_sound_wanted();
    }
  }

  static Volume RememberedVolume() {
    const int remembered = orv_page_remembered_volume();
    if (remembered < 0) return Volume(kDefaultVolume, false, false);
    return Volume(remembered / 2, remembered % 2 != 0, false);
  }

  void TellLevel() { orv_page_sound_level(volume_.gain(), volume_.volume(), volume_.muted()); }

  // F8 mutes, F9 and F10 make the sound softer and louder, as in the
  // window; the game never sees them. True when `code` was one of them.
  bool SoundKey(std::string_view code) {
    if (code == "F8") volume_.ToggleMute();
    else if (code == "F9") volume_.Down();
    else if (code == "F10") volume_.Up();
    else return false;
    TellLevel();
    return true;
  }

  void TakeEvents() {
    char code[64];
    char key[256];
    int chord = 0, pad = 0, input = 0;
    double value = 0;
    for (int kind; (kind = orv_page_next_event(code, sizeof code, key, sizeof key, &chord, &pad,
                                               &input, &value)) != 0;) {
      switch (kind) {
        case 1:
          if (SoundKey(code)) break;
          TranslatePageKey(PageKey{true, code, key, chord != 0}, pending_);
          break;
        case 2:
          if (IsSoundKey(code)) break;
          TranslatePageKey(PageKey{false, code, key, chord != 0}, pending_);
          break;
        case 3:
          pads_.ReleaseAll();
          pending_.push_back(HostEvent{HostEvent::Kind::ReleaseAll});
          break;
        case 4:
          AppendTypedText(key, pending_);
          break;
        case 5:
          pads_.Take(pad, input, value, pending_);
          break;
        case 6:
          pads_.Unplug(pad, pending_);
          break;
        case 7:
          if (run_asked_) run_asked_();
          break;
        default:
          break;
      }
    }
  }

  // The page draws the frame from the program's memory at its next
  // display frame (the rows `changed`); it stays there until the next Show.
  void Show(RowSpan changed) {
    const RgbaImage& frame = screen_.shown();
    if (!frame.rgba.empty())
      orv_page_show(frame.rgba.data(), frame.width, frame.height, changed.first, changed.count);
  }

  void Sleep(double ms, int mode) {
    orv_page_wait(ms, mode);
    last_turn_ = Now();
  }

  double start_ms_;
  double time_of_day_;
  std::function<void()> run_asked_;
  Nanos last_turn_ = 0;
  std::vector<HostEvent> pending_;
  PagePads pads_;

  // As presented, in the blink's phases, at the rendered image's own size.
  PageScreen screen_;
  ScreenChanges changes_;

  SoundQueue* queue_ = nullptr;
  Volume volume_;
  std::shared_ptr<SpeakerFeed> feed_;
  bool forward_ = false;  // to the audio thread's speaker
  std::vector<double> forwarded_;
  // The page's audio callback's own speaker, where there is no worklet.
  std::unique_ptr<Speaker> speaker_;
  std::vector<float> samples_;
  bool resting_ = false;
};

}  // namespace

std::unique_ptr<WebHost> WebHost::Create() { return std::make_unique<PageHost>(); }

}  // namespace orv

// ---- What the page calls ----

extern "C" {

EMSCRIPTEN_KEEPALIVE void orv_sound_forward(void* host) {
  static_cast<orv::PageHost*>(host)->ForwardSound();
}

EMSCRIPTEN_KEEPALIVE float* orv_sound_start(void* host, int sample_rate, int frames) {
  return static_cast<orv::PageHost*>(host)->StartSound(sample_rate, frames);
}

EMSCRIPTEN_KEEPALIVE int orv_sound_render(void* host) {
  return static_cast<orv::PageHost*>(host)->RenderSound() ? 1 : 0;
}

}
