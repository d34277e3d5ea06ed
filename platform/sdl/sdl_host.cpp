// The player's host: the window, the keyboard, the clock and the speaker.

#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

#include "platform/display/display.h"
#include "platform/display/host_screen.h"
#include "platform/display/render.h"
#include "platform/files/file_store.h"
#include "platform/files/game_folders.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_key_events.h"
#include "platform/sdl/sdl_view.h"
#include "platform/sdl/settings.h"
#include "platform/sdl/sound_control.h"
#include "platform/sdl/window_choice.h"

namespace orv {

namespace {

// SDL would look at the joysticks at every pump, and with one plugged in
// it would not sleep on the window system's events at all but look every
// millisecond (2.4 % of a core in a waiting menu). So the host asks SDL to
// read them itself: when a pad's own input wakes it (pad_wakeups.h), and
// every kPadSearch for pads plugged in meanwhile. A pad that cannot wake it
// (one whose device node it cannot watch) is looked at between slices of
// sleep on the window system: a press ends a wait within a slice. Slices
// of 4 ms cost about 0.7 % of a core, 8 ms about 0.45 %; common pads
// report every 4 to 8 ms anyway.
constexpr Nanos kPadSlice = 8 * kMillisecond;
constexpr Nanos kPadSearch = 3 * kSecond;

double LocalTimeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double fraction = duration<double>(now - system_clock::from_time_t(seconds)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

void EndAsTerminated(int) { ::raise(SIGTERM); }

// While it lives, SIGHUP (the terminal that started the game was closed)
// ends the game as SIGTERM does: SDL turns SIGTERM into the quit event of
// a closed window. A hang-up that was to be ignored (nohup) still is.
class HangUpEndsTheGame {
 public:
  HangUpEndsTheGame() {
    struct sigaction action {};
    ::sigaction(SIGHUP, nullptr, &previous_);
    if (previous_.sa_handler == SIG_IGN) return;
    action.sa_handler = EndAsTerminated;
    sigemptyset(&action.sa_mask);
    installed_ = ::sigaction(SIGHUP, &action, nullptr) == 0;
  }
  ~HangUpEndsTheGame() {
    if (installed_) ::sigaction(SIGHUP, &previous_, nullptr);
  }
  HangUpEndsTheGame(const HangUpEndsTheGame&) = delete;
  HangUpEndsTheGame& operator=(const HangUpEndsTheGame&) = delete;

 private:
  struct sigaction previous_ {};
  bool installed_ = false;
};

// What a run starts with: the settings file, with the command line's
// options in place of what it remembers.
struct RunStart {
  std::filesystem::path settings_path;
  Settings settings;
  RememberedSettings remembered;  // as this run begins
  std::string screenshot_folder;  // empty: the current folder
  Gamepads::NodeOf pad_node;      // empty: the pads' device nodes
};

class SdlHost final : public Host {
 public:
  SdlHost(std::unique_ptr<SdlView> view, RunStart start)
      : view_(std::move(view)),
        settings_path_(std::move(start.settings_path)),
        start_(start.remembered),
        grab_in_window_(start.settings.grab_in_window),
        host_keys_(start.settings.host_keys),
        screenshot_folder_(std::move(start.screenshot_folder)),
        sound_(std::in_place, start.remembered.volume, start.remembered.mute,
               start.settings.mute_unfocused),
        pads_(std::in_place, std::move(start.settings.pad),
              start.pad_node ? std::move(start.pad_node) : Gamepads::NodeOf(Gamepads::DeviceNode)) {
    counter_start_ = SDL_GetPerformanceCounter();
    counter_frequency_ = SDL_GetPerformanceFrequency();
    time_of_day_ = LocalTimeOfDay();
    keys_.SetBindings(std::move(start.settings.keys));
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");  // Pump does it
    // Controllers plugged in already are announced by SDL as if they had
    // just been; without the subsystem the game runs on the keyboard.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
      std::fprintf(stderr, "orvantis: no game controllers: %s\n", SDL_GetError());
    UpdateKeyboardGrab();
    SDL_StartTextInput();
  }

  ~SdlHost() override {
    KeepSettingsChanged();
    sound_.reset();
    pads_.reset();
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

  // SDL's pump costs the window system's connection a few calls.
  Nanos PollInterval() const override { return kMillisecond; }

  bool Wait(Nanos until, WaitReason reason) override {
    return WaitPumping(
        *this, until, reason, pending_, screen_, [this] { Pump(); },
        [this](Nanos wake, Nanos) { SleepUntil(std::min(wake, keys_.deadline())); });
  }

  void Present(const Display& display) override {
    live_ = &display;
    screen_.Render(display, Now());
    view_->Show(screen_.shown());
  }

  void AttachSound(SoundQueue& queue) override { sound_->Attach(queue); }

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
      if (!finished_) SleepUntil(screen_.NextTurn(Now()));
    }
  }

 private:
  // Takes SDL's pending events in: the window's own, the host keys, and the
  // keyboard's for the machine. Shows the next blink phase when it is due.
  void Pump() {
    if (!pads_->AllWatched() || Now() >= next_pad_search_) {
      SDL_JoystickUpdate();
      next_pad_search_ = Now() + kPadSearch;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    keys_.Flush(Now(), pending_);
    if (screen_.Turn(Now())) view_->Show(screen_.shown());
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
        TakePad(event);
        break;
    }
  }

  // A game controller's button or stick gives a PC key, as a key would.
  void TakePad(const SDL_Event& event) {
    std::vector<HostEvent> made;
    if (!pads_->Take(event, made) || made.empty()) return;
    if (ending_) {
      for (const HostEvent& e : made)
        if (e.kind == HostEvent::Kind::KeyDown) finished_ = true;
      return;
    }
    keys_.FlushNow(pending_);  // a key pressed before goes first
    pending_.insert(pending_.end(), made.begin(), made.end());
  }

  void HandleWindow(const SDL_WindowEvent& window) {
    switch (window.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        view_->NotePlace();
        view_->Redraw();
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        view_->Redraw();
        break;
      case SDL_WINDOWEVENT_MOVED:
        view_->NotePlace();
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        // Keys released in another window never reach this one: none stays held.
        keys_.FlushNow(pending_);
        pads_->ReleaseAll();
        pending_.push_back(HostEvent{HostEvent::Kind::ReleaseAll});
        Focus(false);
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        Focus(true);
        break;
      default:
        break;
    }
  }

  void Focus(bool focused) {
    focused_ = focused;
    UpdateKeyboardGrab();
    sound_->SetFocused(focused);
  }

  // The keyboard is kept from the desktop while the window has the focus
  // and is fullscreen, or also in a window when the player wants it so.
  void UpdateKeyboardGrab() { view_->SetKeyboardGrab(focused_ && (view_->fullscreen() || grab_in_window_)); }

  // The window's keys (fullscreen, screenshot, the sound's) never reach
  // the program.
  bool HostKey(const SDL_KeyboardEvent& key) {
    const std::optional<HostAction> action = host_keys_.ActionFor(key.keysym.scancode);
    if (!action) return false;
    if (key.type == SDL_KEYDOWN && !key.repeat) Do(*action);
    return true;
  }

  void Do(HostAction action) {
    switch (action) {
      case HostAction::Fullscreen:
        view_->ToggleFullscreen();
        UpdateKeyboardGrab();
        break;
      case HostAction::Screenshot:
        TakeScreenshot();
        break;
      case HostAction::Mute:
        sound_->ToggleMute();
        break;
      case HostAction::VolumeDown:
        sound_->VolumeDown();
        break;
      case HostAction::VolumeUp:
        sound_->VolumeUp();
        break;
    }
  }

  // The window and the sound as the run leaves them, into the settings
  // file where they differ from how the run began.
  void KeepSettingsChanged() {
    view_->NotePlace();
    RememberedSettings now = start_;
    const WindowPlace& place = view_->windowed();
    now.x = place.x;
    now.y = place.y;
    now.width = place.width;
    now.height = place.height;
    now.fullscreen = view_->fullscreen();
    now.volume = sound_->volume();
    now.mute = sound_->muted();
    std::string error;
    if (!KeepSettings(settings_path_, start_, now, error))
      std::fprintf(stderr, "orvantis: %s\n", error.c_str());
  }

  void TakeScreenshot() {
    if (!live_) return;
    const std::string& folder = screenshot_folder_;
    if (!folder.empty()) MakeFolders(folder);
    const std::filesystem::path path = SaveScreenshot(
        *live_, folder.empty() ? std::filesystem::current_path() : std::filesystem::path(folder),
        screenshots_);
    if (path.empty()) std::fprintf(stderr, "orvantis: the screenshot could not be saved\n");
    else std::fprintf(stderr, "orvantis: screenshot saved as %s\n", path.c_str());
  }

  // Sleeps until `wake` (at most a millisecond past it: SDL counts whole
  // ones), until an event of the window system arrives, or until it is
  // time to look at the pads again; never spins. One sleep a wait: the
  // machine's clock allows a frame's slack, and a second, exact sleep for
  // the last stretch would wake the game twice at every tick.
  void SleepUntil(Nanos wake) {
    const Nanos now = Now();
    if (wake <= now) return;
    const Nanos pads = pads_->AllWatched() ? std::max(next_pad_search_ - now, kMillisecond) : kPadSlice;
    const Nanos left = std::min(wake - now, pads);
    SDL_WaitEventTimeout(nullptr, static_cast<int>((left + kMillisecond - 1) / kMillisecond));
  }

  HangUpEndsTheGame hang_up_;
  std::unique_ptr<SdlView> view_;
  std::filesystem::path settings_path_;
  RememberedSettings start_;
  bool grab_in_window_;
  HostKeys host_keys_;
  std::string screenshot_folder_;
  bool focused_ = true;  // until the window system says otherwise
  std::optional<SoundControl> sound_;
  std::optional<Gamepads> pads_;
  Nanos next_pad_search_ = 0;  // when SDL next reads the pads, to find new ones
  Uint64 counter_start_ = 0;
  Uint64 counter_frequency_ = 1;
  double time_of_day_ = 0;

  KeyEventTranslator keys_;
  std::vector<HostEvent> pending_;

  // The machine's display as last presented, for screenshots.
  const Display* live_ = nullptr;
  FileStore screenshots_;  // where they are written
  HostScreen screen_;  // as presented, in the blink's phases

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
  if (!options.settings.empty()) {
    // What a run killed while it saved the settings left beside them.
    const std::string name = options.settings.filename().string();
    for (const std::string& left : FileStore::RemoveUnfinishedWrites(
             options.settings.parent_path().string(), [&](std::string_view target) { return target == name; }))
      std::fprintf(stderr, "orvantis: removed %s, left by a save that never finished\n", left.c_str());
  }
  SettingsFile file = ReadSettings(options.settings);
  if (!file.problem.empty()) std::fprintf(stderr, "orvantis: %s\n", file.problem.c_str());
  const RememberedSettings& remembered = file.settings.remembered;
  const WindowPlace place = ChooseWindowPlace(options.scale, remembered, UsableDisplayAreas());
  const bool fullscreen = options.fullscreen.value_or(remembered.fullscreen);
  std::unique_ptr<SdlView> view = SdlView::Open(place, fullscreen, options.icon, reason);
  if (!view) {
    SDL_Quit();
    error = {"cannot open a window: " + reason};
    return nullptr;
  }
  RunStart start{options.settings, std::move(file.settings), {}, options.screenshot_folder,
                 options.pad_node};
  RememberedSettings& begins = start.remembered;
  begins.x = view->windowed().x;
  begins.y = view->windowed().y;
  begins.width = view->windowed().width;
  begins.height = view->windowed().height;
  begins.fullscreen = view->fullscreen();
  begins.volume = std::clamp(options.volume.value_or(start.settings.remembered.volume), 0, 100);
  begins.mute = options.mute.value_or(start.settings.remembered.mute);
  return std::make_unique<SdlHost>(std::move(view), std::move(start));
}

}  // namespace orv
