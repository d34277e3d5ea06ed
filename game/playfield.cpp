// The playfield of a game: gradient frame, panel boxes, the framed
// viewport with its star field, the saved background and the message box.

#include <cmath>

#include "game/game.h"

namespace orv {

namespace {

struct Box {
  int x1, y1, x2, y2;
};

// Drawn in this order: energy, kills, level, bombs, score, lives.
constexpr Box kPanelBoxes[] = {
    {19, 180, 68, 194}, {68, 180, 99, 194},   {99, 180, 114, 194},
    {250, 180, 299, 194}, {204, 180, 250, 194}, {125, 174, 193, 195},
};

constexpr int kStarColours[4] = {1, 8, 15, 14};

// Columns from the middle outwards, each one colour further up the red ramp.
void DrawGradient(Machine& m) {
  int c = 56;
  for (int k = 0; k <= 159; ++k) {
    c = static_cast<int>(std::nearbyint(c + 1.24));
    m.FillBox(160 - k, 1, 160 - k, 199, c);
    m.FillBox(161 + k, 1, 161 + k, 199, c);
  }
}

// Seeded alike in every game; stars outside the viewport are clipped away.
void DrawStars(Machine& m) {
  m.Randomize(10);
  for (int i = 0; i < 700; ++i) {
    int c = static_cast<int>(std::floor(4.0f * m.Random()));
    int y = static_cast<int>(std::floor(200.0f * m.Random()));
    int x = static_cast<int>(std::floor(320.0f * m.Random()));
    m.PlotPixel(x, y, kStarColours[c]);
  }
}

}  // namespace

void DrawPlayfield(SharedState& s) {
  Machine& m = s.machine;
  DrawGradient(m);
  for (const Box& b : kPanelBoxes) {
    m.FillBox(b.x1, b.y1, b.x2, b.y2, 0);
    m.DrawBox(b.x1, b.y1, b.x2, b.y2, 8);
  }
  m.SetViewport(6, 4, 312, 170, std::nullopt, 8);
  m.ClearScreen(ClearPart::Viewport);
  DrawStars(m);
  m.SaveScreen("gameback.gra");
  m.GetImage(50, 77, 260, 106, s.ScratchImage, s.ScratchImage.First());
}

}  // namespace orv
