// The player's host: the window, the keyboard, the clock and the speaker.

#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/display.h"
#include "platform/game_folders.h"
#include "platform/render.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_key_events.h"
#include "platform/sdl/sdl_view.h"

namespace orv {

namespace {

// Blinking text and the cursor change phase every 16 frames of 70 Hz.
constexpr Nanos kBlinkPhase = 16 * kFrame;

bool BlinkOn(Nanos now) { return (now / kBlinkPhase) % 2 == 0; }

// Something on the text screen blinks: the cursor, or a character in one
// of the blinking colours 16 to 31.
bool HasBlinking(const Display& display) {
  if (display.mode() != 0) return false;
  if (display.cursor_visible()) return true;
  for (const TextCell& cell : display.text())
    if (cell.attribute & 0x80) return true;
  return false;
}

double LocalTimeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double fraction = duration<double>(now - system_clock::from_time_t(seconds)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

class SdlHost final : public Host {
 public:
  SdlHost(const SdlOptions& options, std::unique_ptr<SdlView> view)
      : options_(options), view_(std::move(view)) {
    counter_start_ = SDL_GetPerformanceCounter();
    counter_frequency_ = SDL_GetPerformanceFrequency();
    time_of_day_ = LocalTimeOfDay();
    SDL_StartTextInput();
  }

  ~SdlHost() override {
    audio_.reset();
    view_.reset();
    SDL_Quit();
  }

  Nanos Now() override {
    const Uint64 ticks = SDL_GetPerformanceCounter() - counter_start_;
    const Uint64 seconds = ticks / counter_frequency_;
    const Uint64 rest = ticks % counter_frequency_;
    return static_cast<Nanos>(seconds) * kSecond +
           static_cast<Nanos>(rest * kSecond / counter_frequency_);
  }

  double TimeOfDayAtStart() override { return time_of_day_; }

  void Poll(std::vector<HostEvent>& events) override {
    Pump();
    events.insert(events.end(), pending_.begin(), pending_.end());
    pending_.clear();
  }

  bool Wait(Nanos until, WaitReason reason) override {
    const bool stop_on_input = reason != WaitReason::Pace;
    for (;;) {
      Pump();
      if (stop_on_input && !pending_.empty()) return true;
      const Nanos now = Now();
      if (now >= until) return !pending_.empty();
      SleepUntil(std::min({until, NextBlink(now), keys_.deadline()}));
    }
  }

  void Present(const Display& display) override {
    live_ = &display;
    blink_on_ = BlinkOn(Now());
    blinks_ = HasBlinking(display);
    phases_[blink_on_] = RenderScreen(display, blink_on_);
    if (blinks_) phases_[!blink_on_] = RenderScreen(display, !blink_on_);
    view_->Show(phases_[blink_on_]);
  }

  void AttachSound(SoundQueue& queue) override {
    if (!options_.mute) audio_ = SdlAudio::Open(queue, options_.volume);
  }

  void ProgramEnded(const Display& display) override {
    if (display.mode() == 0) {
      std::fputs(TextScreenAsUtf8(display).c_str(), stdout);
      std::fflush(stdout);
    }
    Present(display);
    // The final screen stays until a key is pressed or the window closed.
    pending_.clear();
    keys_.Reset();
    ending_ = true;
    while (!finished_) {
      Pump();
      if (!finished_) SleepUntil(NextBlink(Now()));
    }
  }

 private:
  // Takes SDL's pending events in: the window's own, the host keys, and the
  // keyboard's for the machine. Shows the next blink phase when it is due.
  void Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    keys_.Flush(Now(), pending_);
    UpdateBlink();
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        if (ending_) finished_ = true;
        pending_.push_back(HostEvent{HostEvent::Kind::Quit});
        break;
      case SDL_WINDOWEVENT:
        HandleWindow(event.window);
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        view_->Restore();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (HostKey(event.key)) break;
        if (ending_) {
          if (event.type == SDL_KEYDOWN && !event.key.repeat) finished_ = true;
          break;
        }
        keys_.Take(event, Now(), pending_);
        break;
      case SDL_TEXTINPUT:
        if (!ending_) keys_.Take(event, Now(), pending_);
        break;
      default:
        break;
    }
  }

  void HandleWindow(const SDL_WindowEvent& window) {
    switch (window.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_EXPOSED:
        view_->Redraw();
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        // Keys released in another window never reach this one: none stays held.
        keys_.FlushNow(pending_);
        pending_.push_back(HostEvent{HostEvent::Kind::ReleaseAll});
        break;
      default:
        break;
    }
  }

  // F11 and F12 belong to the window and never reach the program.
  bool HostKey(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    if (code != SDL_SCANCODE_F11 && code != SDL_SCANCODE_F12) return false;
    if (key.type == SDL_KEYDOWN && !key.repeat) {
      if (code == SDL_SCANCODE_F11) view_->ToggleFullscreen();
      else TakeScreenshot();
    }
    return true;
  }

  void TakeScreenshot() {
    if (!live_) return;
    const std::string& folder = options_.screenshot_folder;
    if (!folder.empty()) MakeFolders(folder);
    const std::filesystem::path path = SaveScreenshot(
        *live_, folder.empty() ? std::filesystem::current_path() : std::filesystem::path(folder));
    if (path.empty()) std::fprintf(stderr, "orvantis: the screenshot could not be saved\n");
    else std::fprintf(stderr, "orvantis: screenshot saved as %s\n", path.c_str());
  }

  Nanos NextBlink(Nanos now) const {
    return blinks_ ? (now / kBlinkPhase + 1) * kBlinkPhase : kForever;
  }

  void UpdateBlink() {
    if (!blinks_) return;
    const bool on = BlinkOn(Now());
    if (on == blink_on_) return;
    blink_on_ = on;
    view_->Show(phases_[blink_on_]);
  }

  // Sleeps until `wake` or until an event arrives; never spins. The last
  // stretch is slept exactly, for the pacing of the machine.
  void SleepUntil(Nanos wake) {
    const Nanos left = wake - Now();
    if (left <= 0) return;
    if (left > 2 * kMillisecond) {
      const Nanos coarse = std::min<Nanos>(left - kMillisecond, 60 * kSecond);
      SDL_WaitEventTimeout(nullptr, static_cast<int>(coarse / kMillisecond));
    } else {
      std::this_thread::sleep_for(std::chrono::nanoseconds(left));
    }
  }

  SdlOptions options_;
  std::unique_ptr<SdlView> view_;
  std::unique_ptr<SdlAudio> audio_;
  Uint64 counter_start_ = 0;
  Uint64 counter_frequency_ = 1;
  double time_of_day_ = 0;

  KeyEventTranslator keys_;
  std::vector<HostEvent> pending_;

  // The machine's display as last presented, for screenshots.
  const Display* live_ = nullptr;
  // The presented screen in both phases of the blink, when something on
  // it blinks (the cursor, text in colours 16 to 31).
  bool blinks_ = false;
  RgbImage phases_[2];
  bool blink_on_ = true;

  bool ending_ = false;    // the program has ended; the final screen shows
  bool finished_ = false;  // ... and a key or the close has ended that too
};

// Starts SDL's video on a driver that shows a window to the player. When
// none works SDL would fall back to drivers that draw nowhere (offscreen,
// dummy) and the game would run unseen; those count only when the player
// asks for them by SDL_VIDEODRIVER.
bool StartVideo(std::string& error) {
  if (SDL_getenv("SDL_VIDEODRIVER")) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error = SDL_GetError();
    return false;
  }
  error.clear();
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string driver = SDL_GetVideoDriver(i);
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error += (error.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
  }
  if (error.empty()) error = "no video driver";
  return false;
}

std::string EnvironmentValue(const char* name) {
  const char* value = SDL_getenv(name);
  return value ? value : "";
}

// Why no video driver started, in plain words: no display to show a window
// on, or one whose server refused.
std::string NoDisplayFound() {
  const std::string driver = EnvironmentValue("SDL_VIDEODRIVER");
  if (!driver.empty())
    return "no display found: the video driver that SDL_VIDEODRIVER=" + driver +
           " asks for did not start";
  std::vector<std::string> servers;
  for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"})
    if (const std::string value = EnvironmentValue(name); !value.empty())
      servers.push_back(std::string(name) + "=" + value);
  if (servers.empty())
    return "no display found: DISPLAY and WAYLAND_DISPLAY are not set, so there is no desktop to "
           "open the window on";
  const std::string refused = " cannot be reached or refused the connection";
  if (servers.size() == 1) return "no display found: the display server of " + servers[0] + refused;
  return "no display found: the display servers of " + servers[0] + " and " + servers[1] + refused;
}

}  // namespace

std::unique_ptr<Host> CreateSdlHost(const SdlOptions& options, std::vector<std::string>& error) {
  std::string reason;
  if (!StartVideo(reason)) {
    SDL_Quit();
    error = {NoDisplayFound(), "SDL's reason: " + reason};
    return nullptr;
  }
  std::unique_ptr<SdlView> view = SdlView::Open(options, reason);
  if (!view) {
    SDL_Quit();
    error = {"cannot open a window: " + reason};
    return nullptr;
  }
  return std::make_unique<SdlHost>(options, std::move(view));
}

}  // namespace orv
