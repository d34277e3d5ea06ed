#pragma once
// The host's settings file, $XDG_CONFIG_HOME/orvantis/orvantis.ini
// (~/.config/orvantis/orvantis.ini by default), in the grammar of
// settings_text.h:
//
//   [window]  x, y, width, height, fullscreen; grab_keyboard (also in a
//             window; fullscreen always keeps the keyboard from the desktop)
//   [sound]   volume (0 to 100, 50 the default), mute, mute_unfocused
//   [keys]    host key = PC key       (W = Up, Right Ctrl = Left Ctrl, F1 = none)
//   [pad]     pad input = PC key      (X = Space, Left Trigger = Left Alt)
//   [host]    fullscreen, screenshot, mute, volume_down, volume_up = host key
//   [record]  keep (how many runs are kept in the player's folder; 0: none)
//   [online]  server (the world hall of fame's address, http:// or https://),
//             timeout (seconds to wait for its answer)
//
// Keys by SDL's names (key_bindings.h), pad inputs by those of
// pad_bindings.h; "none" for nothing. The window and the sound are
// remembered: what the player changed in a run is written back at the end,
// in one step, with the rest of the file as it was. A file that cannot be
// read or holds anything the game does not understand (a section or a
// setting it does not know, even an empty section, a value it cannot take,
// one thing set twice) counts as broken: the game runs on the defaults and
// leaves the file alone.

#include <SDL_scancode.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/sdl/key_bindings.h"
#include "platform/sdl/pad_bindings.h"
#include "platform/sound/speaker.h"

namespace orv {

// What the game remembers from one run to the next.
struct RememberedSettings {
  std::optional<int> x, y;           // the window's place; none: in the middle
  std::optional<int> width, height;  // the window's size; none: the default
  bool fullscreen = false;
  int volume = kDefaultVolume;
  bool mute = false;
  bool operator==(const RememberedSettings&) const = default;
};

enum class HostAction { Fullscreen, Screenshot, Mute, VolumeDown, VolumeUp };

// The keys the window keeps for itself: they never reach the game.
struct HostKeys {
  std::optional<SDL_Scancode> fullscreen = SDL_SCANCODE_F11;
  std::optional<SDL_Scancode> screenshot = SDL_SCANCODE_F12;
  std::optional<SDL_Scancode> mute = SDL_SCANCODE_F8;
  std::optional<SDL_Scancode> volume_down = SDL_SCANCODE_F9;
  std::optional<SDL_Scancode> volume_up = SDL_SCANCODE_F10;

  std::optional<HostAction> ActionFor(SDL_Scancode key) const;
};

struct Settings {
  RememberedSettings remembered;
  bool grab_in_window = false;
  bool mute_unfocused = false;
  KeyBindings keys;
  PadBindings pad = PadBindings::Defaults();
  HostKeys host_keys;
  // Those the file does not give are the defaults of the parts that take
  // them (the kept runs, sending a run).
  std::optional<int> kept_runs;
  std::string server;  // empty: none
  std::optional<int> server_timeout;  // seconds
};

// The most runs the settings file may ask to keep, and the longest wait
// for the world hall of fame's answer, in seconds.
inline constexpr int kMostKeptRuns = 100000;
inline constexpr int kLongestServerTimeout = 600;

struct SettingsFile {
  std::filesystem::path path;
  Settings settings;    // the defaults when the file is missing or broken
  std::string text;     // the file as read; empty when there is none
  // One line on what is wrong with the file, naming it; empty when the
  // file is fine or missing. A broken file is never written.
  std::string problem;
};

// $XDG_CONFIG_HOME/orvantis/orvantis.ini, or ~/.config/orvantis/ when the
// variable is unset or not an absolute path (the home folder as
// HomeFolder finds it: a relative HOME counts for none); empty with
// neither.
std::filesystem::path DefaultSettingsPath();

// The file at `path`: none there gives the defaults and no problem; a file
// that is no regular file (a named pipe, say) is refused at once.
SettingsFile ReadSettings(const std::filesystem::path& path);
// The settings in `text`, the file at `path` as it was read.
SettingsFile SettingsOfText(const std::filesystem::path& path, std::string text);
// The settings in `text`; `problem` says what is wrong with it ("line 3:
// ..."), the first thing in the file, and the defaults come back then.
Settings ParseSettings(const std::string& text, std::string& problem);

// `text` with the remembered values that differ between `start` and `now`
// set to those of `now`; every other line stays as it is.
std::string RememberChanges(const std::string& text, const RememberedSettings& start,
                            const RememberedSettings& now);

// Writes the remembered settings that changed during the run into the
// file as it is at the end (the player may have edited it meanwhile),
// unless it is broken then: a new file beside it, renamed over it. False,
// with the reason in `error`, when that failed.
bool KeepSettings(const std::filesystem::path& path, const RememberedSettings& start,
                  const RememberedSettings& now, std::string& error);

}  // namespace orv
