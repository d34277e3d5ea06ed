#pragma once
// What the front end's tests share: a temporary working directory, small
// pictures for the image arrays, the graphics screen as the menu finds it,
// and ways to read back the text on the screen and the sounds played.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "platform/core/errors.h"
#include "program/program.h"
#include "tests/support/error_of.h"
#include "tests/support/rig.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"

namespace orv::frontend_testing {

// A w x h picture of one colour in the get/put layout, from element k.
inline void SolidImage(ImageArray& a, int k, int w, int h, uint8_t colour) {
  a[k] = static_cast<int16_t>(w * 8);
  a[k + 1] = static_cast<int16_t>(h);
  const int bytes = w * h;
  for (int b = 0; b < bytes; b += 2) {
    const int high = b + 1 < bytes ? colour : 0;
    a[k + 2 + b / 2] = static_cast<int16_t>(high << 8 | colour);
  }
}

// The graphics screen with the whole screen as text window, as the loading
// stage leaves it.
inline void GraphicsScreen(Machine& m) {
  m.SetScreenMode(13);
  m.SetTextWindow(1, 25);
}

using Screen = std::array<uint8_t, Display::kWidth * Display::kHeight>;

// The frequencies of the tones played so far, in order.
inline std::vector<double> Tones(Machine& m) {
  std::vector<double> tones;
  for (const SoundEntry& e : m.sound().History())
    if (e.kind == SoundKind::Tone) tones.push_back(e.frequency);
  return tones;
}

// The note of "MenuReturn": A of octave 0.
inline constexpr double kMenuReturnTone = 110;

// Runs `routine` until it returns or the script of keys runs out while it
// waits for another key. Returns true when it returned.
inline bool RunUntilKeysRunOut(const std::function<void()>& routine) {
  try {
    routine();
  } catch (const ScriptEnded&) {
    return false;
  }
  return true;
}

// The numbers as the game writes them: sign position, digits, one blank.
inline std::string WrittenNumbers(const std::vector<int>& numbers) {
  std::string s;
  for (int v : numbers) s.append(v < 0 ? "" : " ").append(std::to_string(v)).append(" ");
  return s;
}

// A key that types the code page 437 character `code`.
inline ScriptKey CodeKey(int code) { return keys::Char(static_cast<char>(code)); }

}  // namespace orv::frontend_testing
