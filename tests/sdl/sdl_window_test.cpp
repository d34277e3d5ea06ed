// The player's host with its window (on SDL's dummy driver): the keyboard
// kept from the desktop, the window's own keys, the player's key map, the
// settings a run leaves behind and the options that change them for one
// run, the sound's level.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>

#include "platform/display/display.h"
#include "platform/journal/recorder.h"
#include "platform/machine/machine.h"
#include "platform/sdl/output_level.h"
#include "platform/sdl/settings.h"
#include "platform/sdl/sound_control.h"
#include "platform/sound/sound.h"
#include "platform/sound/speaker.h"
#include "platform/sound/volume.h"
#include "tests/sdl/sdl_rig.h"

namespace orv {
namespace {

bool KeyboardGrabAskedFor() { return SDL_GetWindowFlags(GameWindow()) & SDL_WINDOW_KEYBOARD_GRABBED; }
bool Fullscreen() { return SDL_GetWindowFlags(GameWindow()) & SDL_WINDOW_FULLSCREEN; }

using SdlWindowTest = SdlHostTest;

TEST_F(SdlWindowTest, TheKeyboardIsGrabbedInFullscreenAndLetGoWithTheFocus) {
  options_.fullscreen = true;
  Open();
  ASSERT_TRUE(GameWindow());
  EXPECT_TRUE(Fullscreen());
  EXPECT_TRUE(KeyboardGrabAskedFor());
  const struct {
    const char* step;
    std::function<void()> act;
    bool grabbed;
  } steps[] = {
      {"the focus goes", [] { PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }, false},
      {"it comes back", [] { PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); }, true},
      {"F11: a window", [] { PushKeyPress(SDL_SCANCODE_F11); }, false},
      {"F11: fullscreen again", [] { PushKeyPress(SDL_SCANCODE_F11); }, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.act();
    Events();
    EXPECT_EQ(KeyboardGrabAskedFor(), s.grabbed);
  }
}

TEST_F(SdlWindowTest, InAWindowTheKeyboardIsGrabbedOnlyWhenThePlayerAsks) {
  Open();
  EXPECT_FALSE(Fullscreen());
  EXPECT_FALSE(KeyboardGrabAskedFor());
  Close();
  WriteSettings("[window]\ngrab_keyboard = yes\n");
  Open();
  EXPECT_FALSE(Fullscreen());
  EXPECT_TRUE(KeyboardGrabAskedFor());
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Events();
  EXPECT_FALSE(KeyboardGrabAskedFor());
}

TEST_F(SdlWindowTest, TheWindowAsksForEveryPixelOfAHighDensityScreen) {
  Open();
  EXPECT_TRUE(SDL_GetWindowFlags(GameWindow()) & SDL_WINDOW_ALLOW_HIGHDPI);
}

TEST_F(SdlWindowTest, TheWindowsKeysNeverReachTheGameAndTheKeyMapDoes) {
  WriteSettings(
      "[keys]\n"
      "W = Up\n"
      "Right Ctrl = Left Ctrl\n"
      "Left Alt = none\n"
      "[host]\n"
      "volume_up = none   ; F10 is the game's again\n"
      "screenshot = Pause\n");
  Host& host = Open();
  Display screen;
  screen.SetScreenMode(13);
  host.Present(screen);
  for (SDL_Scancode key : {SDL_SCANCODE_F8, SDL_SCANCODE_F9, SDL_SCANCODE_F11, SDL_SCANCODE_F11,
                           SDL_SCANCODE_PAUSE})
    PushKeyPress(key);
  EXPECT_EQ(Events(), "");
  EXPECT_TRUE(home_.Exists("orvantis-001.png"));  // Pause took the screenshot

  const struct {
    const char* name;
    std::function<void()> keys;
    const char* events;
  } cases[] = {
      {"W is the arrow and types no w", [] { PushKey(SDL_SCANCODE_W, true); PushText("w"); }, "v+72"},
      {"its release", [] { PushKey(SDL_SCANCODE_W, false); }, "^+72"},
      {"a letter as it was", [] { PushKey(SDL_SCANCODE_Q, true); PushText("q"); }, "v16:113"},
      {"Right Ctrl fires", [] { PushKeyPress(SDL_SCANCODE_RCTRL); }, "v29 ^29"},
      {"Left Alt does nothing", [] { PushKeyPress(SDL_SCANCODE_LALT); }, ""},
      {"F10 unbound from the window", [] { PushKeyPress(SDL_SCANCODE_F10); }, "v68 ^68"},
      {"F12 no more the screenshot's, and no key", [] { PushKeyPress(SDL_SCANCODE_F12); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.keys();
    EXPECT_EQ(Events(), c.events);
  }
  EXPECT_FALSE(home_.Exists("orvantis-002.png"));
}

// A key bound to none gives the game nothing: no key event, and not the
// character it would type on the player's layout either, so the recording
// of a run holds nothing of it. (A space bound to none still typed a blank
// on scan code 0, which closed messages and went into names.)
TEST_F(SdlWindowTest, AKeyBoundToNoneIsNotInTheRecordingAtAll) {
  WriteSettings("[keys]\nSpace = none\nE = none\n");
  Host& host = Open();
  const std::filesystem::path recording = home_.path() / "run.rec";
  std::string key;
  {
    Recorder recorder(recording.string());
    Machine machine(host, &recorder);
    for (auto [code, text] : {std::pair{SDL_SCANCODE_SPACE, " "}, std::pair{SDL_SCANCODE_E, "e"},
                              std::pair{SDL_SCANCODE_Q, "q"}}) {
      PushKey(code, true);
      PushText(text);
      PushKey(code, false);
    }
    for (int i = 0; i < 4 && key.empty(); ++i) key = machine.ReadKey();
    EXPECT_EQ(machine.ReadKey(), "");
  }
  EXPECT_EQ(key, "q");
  std::string keys;
  std::istringstream lines(home_.Read("run.rec"));
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("keys ")) keys.append(line.substr(line.find(' ', line.find(' ', 5) + 1) + 1)).append("|");
  EXPECT_EQ(keys, "d16c113 u16|");
}

// ---- Settings remembered from one run to the next ----

TEST_F(SdlWindowTest, AFirstRunThatChangesNothingWritesNothing) {
  Open();
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Events();
  Close();
  EXPECT_FALSE(std::filesystem::exists(settings_path().parent_path()));
}

TEST_F(SdlWindowTest, WhatARunChangedIsRememberedAndTheOptionsCountForOneRun) {
  // First run: the window moved and resized, then fullscreen; louder twice, then muted.
  Open();
  SDL_SetWindowPosition(GameWindow(), 30, 40);
  SDL_SetWindowSize(GameWindow(), 800, 600);
  PushWindowEvent(SDL_WINDOWEVENT_MOVED);
  for (SDL_Scancode key : {SDL_SCANCODE_F11, SDL_SCANCODE_F10, SDL_SCANCODE_F10, SDL_SCANCODE_F8})
    PushKeyPress(key);
  EXPECT_EQ(Events(), "");
  Close();
  const std::string remembered = ReadSettingsText();
  const SettingsFile first = ReadSettings(settings_path());
  EXPECT_EQ(first.problem, "");
  EXPECT_EQ(first.settings.remembered, (RememberedSettings{30, 40, 800, 600, true, 70, true}))
      << remembered;

  // Second run: as remembered; nothing changed, nothing written.
  Open();
  EXPECT_TRUE(Fullscreen());
  Close();
  EXPECT_EQ(ReadSettingsText(), remembered);

  // Third run: a window of --scale 2 at --volume 20, for this run only.
  options_.fullscreen = false;
  options_.scale = 2;
  options_.volume = 20;
  Open();
  EXPECT_FALSE(Fullscreen());
  int width = 0, height = 0, x = 0, y = 0;
  SDL_GetWindowSize(GameWindow(), &width, &height);
  SDL_GetWindowPosition(GameWindow(), &x, &y);
  EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({30, 40, 640, 480}));
  Close();
  EXPECT_EQ(ReadSettingsText(), remembered);

  // Fourth run: the same options, but the player turns the volume up from
  // 20 and unmutes with it: that is remembered, the rest stays.
  Open();
  PushKeyPress(SDL_SCANCODE_F10);
  Events();
  Close();
  const SettingsFile fourth = ReadSettings(settings_path());
  EXPECT_EQ(fourth.settings.remembered, (RememberedSettings{30, 40, 800, 600, true, 30, false}))
      << fourth.text;
}

// Without a window manager nobody gives the window its size back after
// fullscreen, and SDL still takes it for the screen's: the window keeps
// its own size, and that is what a run remembers.
TEST_F(SdlWindowTest, FullscreenAndBackKeepsTheWindowsOwnSize) {
  WriteSettings("[window]\nwidth = 800\nheight = 600\n");
  Open();
  for (const char* step : {"fullscreen", "a window again"}) {
    SCOPED_TRACE(step);
    PushKeyPress(SDL_SCANCODE_F11);
    Events();
  }
  EXPECT_FALSE(Fullscreen());
  int width = 0, height = 0;
  SDL_GetWindowSize(GameWindow(), &width, &height);
  EXPECT_EQ(std::vector<int>({width, height}), std::vector<int>({800, 600}));
  PushKeyPress(SDL_SCANCODE_F11);  // and fullscreen when the run ends
  Events();
  Close();
  const SettingsFile after = ReadSettings(settings_path());
  EXPECT_EQ(after.settings.remembered.width, 800) << after.text;
  EXPECT_EQ(after.settings.remembered.height, 600) << after.text;
  EXPECT_TRUE(after.settings.remembered.fullscreen) << after.text;
}

// Runs `body` with standard error going into a file, and gives what came out.
template <typename Body>
std::string StandardErrorOf(Body body) {
  std::fflush(stderr);
  const int saved = dup(2);
  std::FILE* capture = std::tmpfile();
  dup2(fileno(capture), 2);
  body();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::rewind(capture);
  std::string text;
  for (int c; (c = std::fgetc(capture)) != EOF;) text += static_cast<char>(c);
  std::fclose(capture);
  return text;
}

TEST_F(SdlWindowTest, ABrokenSettingsFileIsOneLineOnStandardErrorAndTheDefaults) {
  const std::string broken = "[window]\nfullscreen = yes\n[sound]\nvolume = loud\n";
  WriteSettings(broken);
  const std::string err = StandardErrorOf([&] { Open(); });
  EXPECT_EQ(err, "orvantis: " + settings_path().string() +
                     ": line 4: \"loud\" is no whole number from 0 to 100; the game uses its default "
                     "settings and leaves the file as it is\n");
  EXPECT_FALSE(Fullscreen());  // the default, not the file's
  PushKeyPress(SDL_SCANCODE_F11);
  PushKeyPress(SDL_SCANCODE_F10);
  Events();
  Close();
  EXPECT_EQ(ReadSettingsText(), broken);
}

// ---- The sound's level ----

TEST(OutputLevelTest, TheDefaultVolumeLeavesTheSpeakersSamplesAsTheyAre) {
  EXPECT_EQ(Volume::GainFor(kDefaultVolume), 1.0f);
  EXPECT_EQ(Volume::GainFor(100), 2.0f);  // the loudest level of the speaker
  EXPECT_EQ(Volume::GainFor(0), 0.0f);
  OutputLevel level;
  std::vector<float> samples(1000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(std::sin(i * 0.37) * 0.2);
  std::vector<float> played = samples;
  level.Apply(played.data(), static_cast<int>(played.size()));
  EXPECT_EQ(played, samples);
}

TEST(OutputLevelTest, ANewGainGlidesInWithoutAJump) {
  OutputLevel level;
  std::vector<float> sounding(1000, 1.0f);
  level.Apply(sounding.data(), static_cast<int>(sounding.size()));
  level.Set(0.0f);
  std::vector<float> ones(1000, 1.0f);
  level.Apply(ones.data(), static_cast<int>(ones.size()));
  for (size_t i = 1; i < ones.size(); ++i) ASSERT_LE(ones[i - 1] - ones[i], 1.0f / 480 + 1e-6f) << i;
  EXPECT_LT(ones[0], 1.0f);
  EXPECT_EQ(ones[480], 0.0f);  // there within 10 ms at 48 kHz
  EXPECT_EQ(ones.back(), 0.0f);
  level.Set(0.6f);
  std::vector<float> more(1000, 1.0f);
  level.Apply(more.data(), static_cast<int>(more.size()));
  EXPECT_FLOAT_EQ(more.back(), 0.6f);
}

// The speaker's own samples through the level, as the audio device's
// callback plays them: a tone, its tail until the speaker is at rest (a
// device on PulseAudio stops there, and renders nothing more until the
// next sound), a new gain set in that pause, and the next tone.
TEST(OutputLevelTest, AGainSetWhileTheSpeakerRestsHoldsFromTheNextSoundsFirstSample) {
  const struct {
    const char* change;
    float gain;
  } cases[] = {{"muted", 0.0f}, {"softer", 0.4f}, {"louder", 1.6f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    Speaker speaker(48000, SpeakerLevel(kDefaultVolume));
    OutputLevel level;
    std::vector<float> made(1024), buffer;  // as the speaker makes them, and as heard
    auto play = [&](double frequency) {
      speaker.Render(made.data(), static_cast<int>(made.size()), frequency);
      buffer = made;
      level.Apply(buffer.data(), static_cast<int>(buffer.size()));
    };
    for (int i = 0; i < 10; ++i) play(440);
    for (int i = 0; i < 100 && !speaker.AtRest(); ++i) play(0);
    ASSERT_TRUE(speaker.AtRest());
    level.Set(c.gain);
    play(880);
    float loudest = 0;
    for (size_t i = 0; i < buffer.size(); ++i) {
      ASSERT_FLOAT_EQ(buffer[i], made[i] * c.gain) << "sample " << i;
      loudest = std::max(loudest, std::fabs(made[i]));
    }
    EXPECT_GT(loudest, 0.1f);  // it is a sound
  }
}

TEST(SoundControlTest, VolumeStepsMuteAndTheFocus) {
  ScopedEnvironment env;
  env.Set("SDL_AUDIODRIVER", "dummy");
  SoundControl sound(45, false, true);
  const struct {
    const char* step;
    std::function<void()> act;
    int volume;
    float gain;
  } steps[] = {
      {"louder to the next step", [&] { sound.VolumeUp(); }, 50, 1.0f},
      {"louder", [&] { sound.VolumeUp(); }, 60, 1.2f},
      {"muted", [&] { sound.ToggleMute(); }, 60, 0.0f},
      {"softer unmutes", [&] { sound.VolumeDown(); }, 50, 1.0f},
      {"the focus goes", [&] { sound.SetFocused(false); }, 50, 0.0f},
      {"louder meanwhile", [&] { sound.VolumeUp(); }, 60, 0.0f},
      {"the focus is back", [&] { sound.SetFocused(true); }, 60, 1.2f},
      {"up to the loudest", [&] { for (int i = 0; i < 6; ++i) sound.VolumeUp(); }, 100, 2.0f},
      {"down to nothing", [&] { for (int i = 0; i < 12; ++i) sound.VolumeDown(); }, 0, 0.0f},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.act();
    EXPECT_EQ(sound.volume(), s.volume);
    EXPECT_FLOAT_EQ(sound.gain(), s.gain);
  }
}

TEST(SoundControlTest, AGameStartedMutedOpensTheAudioDeviceOnlyWhenUnmuted) {
  ScopedEnvironment env;
  env.Set("SDL_AUDIODRIVER", "dummy");
  SoundQueue queue;
  SoundControl sound(50, true, false);
  sound.Attach(queue);
  EXPECT_FALSE(sound.device_open());
  sound.ToggleMute();
  EXPECT_TRUE(sound.device_open());
  sound.ToggleMute();
  EXPECT_TRUE(sound.device_open());  // kept, silent
  EXPECT_EQ(sound.gain(), 0.0f);
}

}  // namespace
}  // namespace orv
