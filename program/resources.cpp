// The loading stage: the loading screen with its red ramp and progress bar,
// every resource file in a fixed order, and the eight game keys.

#include <cmath>

#include "frontend/frontend.h"
#include "frontend/menu_pictures.h"
#include "game/game.h"
#include "platform/input/scan_codes.h"
#include "program/program.h"

namespace orv {

namespace {

// The single-precision constants of the bar and the ramp; the products and
// quotients are formed in double precision from these values, which is why
// i = 24 gives red 7 and not 8.
constexpr double kColumnsPerPercent = static_cast<double>(1.89f);  // 1.8899999857
constexpr double kRampDivisor = static_cast<double>(3.2f);         // 3.2000000477

// Rounds to the nearest integer, halves to even.
double RoundHalfEven(double v) { return std::nearbyint(v); }

void OpenForReading(Machine& m, const std::string& name) {
  m.OpenFile(name, FileMode::Read, 1);
}

void ReadLoadingPicture(SharedState& s) {
  Machine& m = s.machine;
  OpenForReading(m, "loading.ary");
  for (int n = 1; n <= 4226; ++n) m.ReadItem(1, s.ScratchImage[n]);
  m.CloseFile(1);
}

// Entries 56 to 255 become a ramp of reds, one after the other, while the
// bar fills up to column 142.
void RampWithProgress(SharedState& s) {
  for (int i = 1; i <= 200; ++i) {
    double red = RoundHalfEven(i / kRampDivisor);
    SetPaletteColour(s, i + 55, red, 0, 0);
    float progress = static_cast<float>(i) / 5.0f;
    ShowProgress(s, progress, progress);
  }
}

// Reads elements 0 to `last` of the array file `name` into `element`; at
// every `step`-th element the bar grows by one percent, from `percent` on.
void ReadWithProgress(SharedState& s, const std::string& name, int last, int step, int percent,
                      int16_t& (*element)(SharedState&, int)) {
  Machine& m = s.machine;
  OpenForReading(m, name);
  for (int n = 0; n <= last; ++n) {
    m.ReadItem(1, element(s, n));
    if (n % step == 0) ShowProgress(s, n / step + percent, n / step + percent + 1);
  }
  m.CloseFile(1);
}

void ReadMenuFont(SharedState& s) {
  ReadWithProgress(s, "menufont.ary", menu_pictures::kLastElement, 376, 49, MenuFontElement);
}

void ReadShips(SharedState& s) { ReadWithProgress(s, "ships.ary", 623, 124, 94, ShipsElement); }

int16_t ReadArrowKeyFlags(SharedState& s) {
  Machine& m = s.machine;
  int16_t flags = 0;
  OpenForReading(m, "setup.dat");
  m.ReadItem(1, flags);
  m.CloseFile(1);
  return flags;
}

}  // namespace

void BindKeys(SharedState& s, int16_t arrow_key_flags) {
  Machine& m = s.machine;
  // Flags outside 0 to 255 are error 5 of DefineKey.
  m.DefineKey(15, arrow_key_flags, scan::kUp);
  m.DefineKey(16, arrow_key_flags, scan::kDown);
  m.DefineKey(17, arrow_key_flags, scan::kLeft);
  m.DefineKey(18, arrow_key_flags, scan::kRight);
  m.DefineKey(19, 0, scan::kCtrl);
  m.DefineKey(20, 0, scan::kAlt);
  m.DefineKey(21, 0, scan::kSpace);
  m.DefineKey(22, 0, scan::kEsc);
  m.SetKeyHandler(15, [&s] { OnUp(s); });
  m.SetKeyHandler(16, [&s] { OnDown(s); });
  m.SetKeyHandler(17, [&s] { OnLeft(s); });
  m.SetKeyHandler(18, [&s] { OnRight(s); });
  m.SetKeyHandler(19, [&s] { OnFire(s); });
  m.SetKeyHandler(20, [&s] { OnBomb(s); });
  m.SetKeyHandler(21, [&s] { OnPause(s); });
  m.SetKeyHandler(22, [&s] { OnEscape(s); });
}

void LoadResources(SharedState& s) {
  Machine& m = s.machine;
  // Every lock and shift state off, so that the keys match their definitions.
  m.SetKeyboardFlags(0x3F);
  m.SetKeyboardFlags(0x40);
  s.ErrorTrapInstalled = true;
  s.StartTime = m.Timer();
  ScreenEffect(s, "Line", 0);  // the start-up text screen scrolls away
  m.SetScreenMode(13);
  m.MoveCursor(1, 1, false, 31, 31);
  m.SetTextWindow(1, 25);
  m.ClearScreen();
  m.SetTextColour(7);
  s.ScratchImage.Resize(1, 4226);
  ReadLoadingPicture(s);
  m.PutImage(s.ScratchImage, 1, 65, 80, PutAction::Xor);
  s.ScratchImage.Resize(1, 4120);
  ShowProgress(s, -1, -1);
  RampWithProgress(s);
  ReadHighScores(s);
  ShowProgress(s, 41, 50);
  ReadMenuFont(s);
  ReadShips(s);
  int16_t arrow_key_flags = ReadArrowKeyFlags(s);
  m.RunCommand("MODE CON RATE=32 DELAY=1 > nul");
  BindKeys(s, arrow_key_flags);
}

void ShowProgress(SharedState& s, float from, float to) {
  Machine& m = s.machine;
  if (from < 0) {
    m.FillBox(65, 139, 256, 151, 8);
    m.DrawBox(65, 139, 256, 151, 1);
    return;
  }
  int a = static_cast<int>(RoundHalfEven(from * kColumnsPerPercent));
  int b = static_cast<int>(RoundHalfEven(to * kColumnsPerPercent));
  for (int j = a; j <= b; ++j) m.FillBox(j + 66, 140, j + 66, 150, 7);
}

}  // namespace orv
