#pragma once
// A headless machine set up as LoadResources leaves it for a game: graphics
// screen, test images of the game's sizes, the eight game keys bound to
// their handlers by the loading's own BindKeys (the separate arrow keys, as
// the shipped setup.dat selects), the fast key repeat, a hall of fame no
// score can enter, and a temporary working directory for gameback.gra.

#include <array>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/frontend.h"
#include "game/game.h"
#include "platform/headless/headless_host.h"
#include "platform/machine/machine.h"
#include "program/program.h"
#include "program/state.h"
#include "tests/support/temp_dir.h"

namespace orv::test {

using Screen = std::array<uint8_t, Display::kWidth * Display::kHeight>;

// The headless host with two hooks: one at every step boundary (where the
// machine polls the host), one whenever the program waits for a key.
class GameHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  std::function<void(std::vector<HostEvent>&)> on_poll;
  std::function<void()> on_key_wait;

  void Poll(std::vector<HostEvent>& events) override {
    HeadlessHost::Poll(events);
    if (on_poll) on_poll(events);
  }
  bool Wait(Nanos until, WaitReason reason) override {
    if (reason == WaitReason::Key && on_key_wait) on_key_wait();
    return HeadlessHost::Wait(until, reason);
  }
};

// Pixel byte i of the image that starts at element `first`.
inline uint8_t ImagePixel(const ImageArray& a, int first, int i) {
  uint16_t word = static_cast<uint16_t>(a[first + 2 + i / 2]);
  return i % 2 == 0 ? word & 0xFF : word >> 8;
}

inline void MakeImage(ImageArray& a, int width, int height, int base) {
  int first = a.First();
  a[first] = static_cast<int16_t>(width * 8);
  a[first + 1] = static_cast<int16_t>(height);
  for (int i = 0; i < width * height; ++i) {
    uint16_t word = static_cast<uint16_t>(a[first + 2 + i / 2]);
    uint8_t p = static_cast<uint8_t>(base + i % 37);
    word = i % 2 == 0 ? (word & 0xFF00) | p : (word & 0x00FF) | (p << 8);
    a[first + 2 + i / 2] = static_cast<int16_t>(word);
  }
}

struct GameRig {
  explicit GameRig(double time_of_day = 12 * 3600.0)
      : host(time_of_day), machine(host), state(machine) {
    machine.SetKeyboardFlags(0x3F);  // no lock or shift state, as at start-up
    machine.SetKeyboardFlags(0x40);
    machine.SetScreenMode(13);
    machine.SetTextWindow(1, 25);
    state.ScratchImage.Resize(1, 4120);
    MakeImage(state.PlayerImage, 19, 16, 100);
    MakeImage(state.Enemy1Image, 31, 15, 150);
    MakeImage(state.Enemy2Image, 31, 15, 200);
    for (int i = 1; i <= high_scores::kEntries; ++i) state.HighScores[i].Score = 32767;
    machine.RunCommand("MODE CON RATE=32 DELAY=1 > nul");
    machine.PlayMusic("MB");  // the menu's sounds leave the music in the background
    BindKeys(state, Keyboard::kExtendedFlag);
  }

  Screen Snap() const { return machine.display().pixels(); }
  uint8_t Pixel(int x, int y) const { return machine.display().Pixel(x, y); }

  TempDir dir;
  GameHost host;
  Machine machine;
  SharedState state;
};

// A game as its set-up leaves it, without the panel and the first message:
// the game's own reset, the playfield drawn, one life taken for the ship in
// play as the set-up takes it, both enemies gone, the player's ship drawn
// at its start and the game running. Returns the background as
// gameback.gra holds it.
inline Screen StartPlay(GameRig& r) {
  SharedState& s = r.state;
  ResetGame(s);
  DrawPlayfield(s);
  Screen background = r.Snap();
  s.Lives = s.Lives - 1;
  s.BlastRadius = 21;  // as every explosion leaves it
  DrawShip(s, 0);
  s.GameRunning = 1;
  return background;
}

// Polls the clock until it has moved on by one tick.
inline void NextTick(Machine& m) {
  float t = m.Timer();
  while (m.Timer() == t) {
  }
}

// `screen` with an image exclusive-or'ed (or copied) in at (x, y).
inline Screen WithImage(Screen screen, const ImageArray& a, int first, int x, int y, bool exclusive) {
  int w = a[first] / 8, h = a[first + 1];
  for (int i = 0; i < w * h; ++i) {
    uint8_t& p = screen[(y + i / w) * Display::kWidth + x + i % w];
    p = exclusive ? p ^ ImagePixel(a, first, i) : ImagePixel(a, first, i);
  }
  return screen;
}

inline uint8_t At(const Screen& screen, int x, int y) { return screen[y * Display::kWidth + x]; }

// Whether the text cells at (row, column) on, printed in `colour`, show `text`:
// compared with the same text printed on a fresh machine.
inline bool ShowsText(const Screen& screen, int row, int column, const std::string& text, int colour) {
  HeadlessHost host;
  Machine m(host);
  m.SetScreenMode(13);
  m.SetTextColour(colour);
  m.MoveCursor(row, column);
  m.PrintText(text, false);
  int x0 = 8 * (column - 1), y0 = 8 * (row - 1);
  for (int y = y0; y < y0 + 8; ++y)
    for (int x = x0; x < x0 + 8 * static_cast<int>(text.size()); ++x)
      if (At(screen, x, y) != m.display().Pixel(x, y)) return false;
  return true;
}

// Equal screens, or where the first difference lies.
inline ::testing::AssertionResult SameScreen(const Screen& got, const Screen& want) {
  int differ = 0, first = -1;
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i] && differ++ == 0) first = static_cast<int>(i);
  if (differ == 0) return ::testing::AssertionSuccess();
  int x = first % Display::kWidth, y = first / Display::kWidth;
  return ::testing::AssertionFailure()
         << differ << " pixels differ, the first at (" << x << ", " << y << "): "
         << int(got[first]) << " instead of " << int(want[first]);
}

// What the speaker was given: kind, frequency and length of each entry.
using Sounds = std::vector<std::tuple<SoundKind, double, int>>;

inline Sounds SoundsSince(Machine& m, size_t first) {
  Sounds sounds;
  const std::vector<SoundEntry>& played = m.sound().History();
  for (size_t i = first; i < played.size(); ++i)
    sounds.emplace_back(played[i].kind, played[i].frequency, played[i].ticks);
  return sounds;
}

inline size_t SoundMark(Machine& m) { return m.sound().History().size(); }

// What one sound effect gives the speaker, played on a fresh machine.
inline Sounds SoundOf(const std::string& kind) {
  HeadlessHost host;
  Machine m(host);
  SharedState s(m);
  m.PlayMusic("MB");
  SoundEffect(s, kind);
  return SoundsSince(m, 0);
}

// Whether the last sounds given to the speaker are those of `kind`.
inline bool EndsWithSound(Machine& m, const std::string& kind) {
  Sounds want = SoundOf(kind);
  size_t n = SoundMark(m);
  return n >= want.size() && SoundsSince(m, n - want.size()) == want;
}

// A press and release in one poll: no auto-repeat.
inline void Tap(std::vector<HostEvent>& events, const ScriptKey& key) {
  for (bool down : {true, false})
    for (const HostEvent& e : KeyEvents(key, down)) events.push_back(e);
}

inline Nanos Seconds(double s) { return static_cast<Nanos>(s * kSecond); }

}  // namespace orv::test
