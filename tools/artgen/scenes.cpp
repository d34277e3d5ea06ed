// The game's pictures, each painted from scratch.

#include "tools/artgen/scenes.h"

#include <cmath>

#include "platform/display/display.h"
#include "tools/artgen/noise.h"
#include "tools/artgen/painting.h"
#include "tools/artgen/quantize.h"
#include "tools/artgen/ships.h"
#include "tools/assetmaker/game_palette.h"

namespace orv::art {

namespace {

constexpr int kWidth = 320, kHeight = 200;

const char* const kMenuWords[4] = {"PLAY", "HALL OF FAME", "MANUAL", "QUIT"};
// The screen row on which each entry's word is centred, plain and lit alike.
constexpr float kMenuWordCentre[4] = {57, 87, 118, 148};

void CentredText(Canvas& c, const std::string& text, float cx, float top, float cap,
                 const TextLook& look, float stroke = 1.2f, float gap = 1.6f, float slant = 0) {
  TextShape shape(text, cap, stroke, gap, slant);
  DrawText(c, shape, std::round(cx - shape.width() / 2), top, look);
}

void CentredPixelText(Canvas& c, const std::string& text, int cx, int top, Colour colour,
                      int scale = 1, int gap = 2) {
  DrawPixelText(c, text, cx - PixelTextWidth(text, scale, gap) / 2, top, scale, colour, gap);
}

}  // namespace

assets::IndexedImage LoadingPicture() {
  Canvas c(192, 44);
  TextLook look;
  look.bevel = 1.6f;
  CentredText(c, "ORVANTIS", 96, 5, 24, look, 1.4f, 1.5f, 1.2f);
  // A thin line under the name, brightest in the middle.
  for (int x = 10; x < 182; ++x) {
    float t = 1 - std::abs(x - 96) / 86.0f;
    c.Blend(x, 33, Colour{63, 20, 0} * (t * t), 1);
  }
  CentredPixelText(c, "LOADING", 96, 37, Colour{40, 40, 40}, 1, 3);
  // Before the ramp is written, entries 56 and up hold other colours.
  return Quantize(c, EntriesBelow(assets::kFirstRampEntry));
}

MenuEntryPlace PlainPlace(int entry) {
  static const MenuEntryPlace places[4] = {
      {70, 43, 180, 28}, {81, 76, 158, 23}, {79, 107, 165, 23}, {51, 137, 218, 23}};
  return places[entry - 1];
}

MenuEntryPlace LitPlace(int entry) {
  static const MenuEntryPlace places[4] = {
      {69, 44, 180, 27}, {80, 76, 158, 22}, {80, 108, 163, 21}, {50, 138, 219, 21}};
  return places[entry - 1];
}

assets::IndexedImage MenuBackdrop() {
  Display screen;
  screen.SetScreenMode(13);
  float colour = 255.0f;
  for (int r = 200; r >= 130; --r) {
    const int index = static_cast<int>(std::nearbyint(colour));
    screen.DrawCircle(160, 100, r, index);
    screen.DrawCircle(160, 101, r, index);
    colour -= 2.84f;
  }
  assets::IndexedImage backdrop(kWidth, kHeight);
  backdrop.pixels.assign(screen.pixels().begin(), screen.pixels().end());
  return backdrop;
}

namespace {

// Pins the pixels of a highlighted entry that its plain picture does not
// cover to the backdrop's colours there.
void PinOutsidePlain(Canvas& c, int entry) {
  const MenuEntryPlace lit = LitPlace(entry), plain = PlainPlace(entry);
  const assets::IndexedImage backdrop = MenuBackdrop();
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      const int sx = lit.x + x, sy = lit.y + y;
      const bool covered = sx >= plain.x && sx < plain.x + plain.width && sy >= plain.y &&
                           sy < plain.y + plain.height;
      if (!covered) c.Pin(x, y, backdrop.at(sx, sy));
    }
  }
}

}  // namespace

assets::IndexedImage MenuEntry(int entry, bool lit) {
  const MenuEntryPlace place = lit ? LitPlace(entry) : PlainPlace(entry);
  Canvas c(place.width, place.height);
  // Everything is laid out in screen coordinates, centred on the rings.
  const float cx = 160 - place.x, cy = kMenuWordCentre[entry - 1] - place.y;
  const float cap = 13;
  const int plate_left = int(cx) - 74, plate_right = int(cx) + 73;
  const int plate_top = int(cy) - 10, plate_bottom = int(cy) + 10;
  auto on_plate_edge = [&](int x, int y, int inset) {
    int dx = std::min(x - plate_left, plate_right - x), dy = std::min(y - plate_top, plate_bottom - y);
    int corner = 3 + inset;
    if (dx < inset || dy < inset) return false;
    if (dx + dy < corner) return false;  // cut corners
    return dx == inset || dy == inset || dx + dy == corner;
  };
  auto inside_plate = [&](int x, int y) {
    int dx = std::min(x - plate_left, plate_right - x), dy = std::min(y - plate_top, plate_bottom - y);
    return dx >= 0 && dy >= 0 && dx + dy >= 3;
  };
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      if (!inside_plate(x, y)) continue;
      float v = float(y - plate_top) / (plate_bottom - plate_top);
      if (lit) {
        // A glowing bar: brighter in the middle, darker to the ends.
        float across = 1 - std::pow(std::abs(x - cx) / 74.0f, 2.0f);
        c.at(x, y) = Colour{6 + 16 * across * (1 - 0.6f * v), 0, 0};
        if (on_plate_edge(x, y, 0)) c.at(x, y) = v < 0.5f ? Colour{63, 31, 0} : Colour{50, 0, 0};
        if (on_plate_edge(x, y, 1)) c.at(x, y) = Colour{4, 0, 0};
      } else if (on_plate_edge(x, y, 0)) {
        c.at(x, y) = Colour{float(18 - 6 * v), 0, 0};
      }
    }
  }
  TextLook look;
  look.bevel = 1.2f;
  look.face = lit ? Fire : Steel;
  if (lit) {
    look.glow = 4;
    look.glow_colour = {26, 4, 0};
  }
  CentredText(c, kMenuWords[entry - 1], cx, std::round(cy - cap / 2), cap, look, 1.4f, 1.5f);
  if (lit) {
    // Arrow heads at both ends of the bar, pointing at the word.
    for (int i = 0; i < 5; ++i) {
      for (int k = -4 + i; k <= 4 - i; ++k) {
        c.at(plate_left + 6 + i, int(cy) + k) = Colour{63, 55 - 6.0f * i, 0};
        c.at(plate_right - 6 - i, int(cy) + k) = Colour{63, 55 - 6.0f * i, 0};
      }
    }
    PinOutsidePlain(c, entry);
  }
  return Quantize(c);
}

assets::IndexedImage MakerLogo() {
  Canvas c(kWidth, kHeight);
  Nebula(c, 31, Colour{1, 0, 0}, 70, 14, 0.5f);
  StarField(c, 5, 160);
  const float ex = 160, ey = 72, er = 30;
  // The eclipse: a corona of fire around a dark disc, with streamers.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      float dx = x + 0.5f - ex, dy = y + 0.5f - ey;
      float d = std::hypot(dx, dy);
      if (d < er) continue;
      float angle = std::atan2(dy, dx);
      float rays = 0.55f + 0.45f * Fractal(angle * 3 + 10, d / 40, 77, 4) +
                   0.3f * std::pow(std::abs(std::sin(angle * 5 + 0.6f)), 8.0f);
      float fall = std::exp(-(d - er) / (9 + 16 * rays));
      float heat = fall * (0.6f + 0.6f * rays);
      Colour corona = heat > 0.75f ? Mix(colours::kAmber, colours::kPaleYellow, (heat - 0.75f) * 4)
                     : heat > 0.45f ? Mix(colours::kRed, colours::kAmber, (heat - 0.45f) / 0.3f)
                                    : colours::kRed * (heat / 0.45f);
      c.Add(x, y, corona);
      c.Unpin(x, y);
    }
  }
  // The moon's disc with a thin bright crescent on its upper right.
  for (int y = int(ey - er - 1); y <= int(ey + er + 1); ++y) {
    for (int x = int(ex - er - 1); x <= int(ex + er + 1); ++x) {
      float dx = x + 0.5f - ex, dy = y + 0.5f - ey;
      float d = std::hypot(dx, dy);
      float cover = Clamp01(er - d + 0.5f);
      if (cover <= 0) continue;
      float crescent = Clamp01(1 - std::hypot(dx + 3.5f, dy - 3.5f) / er);
      Colour disc = d > er - 1.5f ? Colour{63, 55, 20} * (1 - crescent * 3) : colours::kBlack;
      c.Blend(x, y, disc, cover);
      c.Unpin(x, y);
    }
  }
  TextLook look;
  look.bevel = 2;
  look.glow = 6;
  look.glow_colour = {24, 0, 0};
  CentredText(c, "TAMVELIN", 160, 128, 24, look, 1.3f, 2.6f);
  CentredPixelText(c, "SOFTWARE", 160, 162, Colour{44, 44, 44}, 1, 5);
  for (int x = 108; x < 212; ++x) {
    float t = 1 - std::abs(x - 160) / 52.0f;
    c.Blend(x, 158, Colour{63, 0, 0} * t, 1);
  }
  return Quantize(c);
}

assets::IndexedImage PresentsScreen() {
  Canvas c(kWidth, kHeight);
  Nebula(c, 11, Colour{1, 0, 0.3f}, 60, 12);
  StarField(c, 9, 260, [](int, int y) { return y < 150; });
  // A world seen from low orbit, its sun about to rise over the rim.
  PlanetLook world;
  world.cx = 160;
  world.cy = 560;
  world.radius = 420;
  world.light_x = 0.25f;
  world.light_y = -1;
  world.light_z = -0.25f;
  world.dark = {0, 0, 0};
  world.bright = {28, 0, 0};
  world.bands = 0.25f;
  world.craters = 0.5f;
  world.rim = {63, 24, 0};
  world.seed = 21;
  Glow(c, 205, 141, 130, Colour{34, 0, 0}, 2.5f);
  Glow(c, 205, 141, 18, Colour{63, 63, 40}, 1.5f);
  Planet(c, world);
  for (int x = 0; x < kWidth; ++x) {  // the flare along the horizon
    float t = std::exp(-std::abs(x - 205) / 40.0f);
    for (int dy = -1; dy <= 1; ++dy) c.Add(x, 141 + dy, Colour{63, 50, 30} * (t * (dy == 0 ? 1 : 0.35f)));
  }
  TextLook look;
  look.bevel = 1.5f;
  look.glow = 5;
  look.glow_colour = {22, 0, 0};
  CentredText(c, "TAMVELIN", 160, 48, 16, look, 1.3f, 2.4f);
  TextLook steel;
  steel.face = Steel;
  steel.bevel = 1.2f;
  CentredText(c, "PRESENTS", 160, 78, 10, steel, 1.2f, 2.8f);
  return Quantize(c);
}

assets::IndexedImage TitleScreen() {
  Canvas c(kWidth, kHeight);
  Nebula(c, 3, Colour{1, 0, 0.15f}, 55, 22);
  StarField(c, 17, 420);
  // A ringless red giant low on the left, lit from the upper right.
  PlanetLook giant;
  giant.cx = 40;
  giant.cy = 225;
  giant.radius = 118;
  giant.light_x = 1;
  giant.light_y = -0.55f;
  giant.light_z = 0.1f;
  giant.dark = {0, 0, 0};
  giant.bright = {56, 0, 0};
  giant.bands = 0.9f;
  giant.rim = {30, 12, 0};
  giant.seed = 5;
  Planet(c, giant);
  PlanetLook moon;
  moon.cx = 262;
  moon.cy = 148;
  moon.radius = 13;
  moon.light_x = 0.8f;
  moon.light_y = -0.7f;
  moon.light_z = 0.3f;
  moon.dark = {0, 0, 0};
  moon.bright = {50, 50, 50};
  moon.craters = 0.8f;
  moon.seed = 8;
  Planet(c, moon);
  // The far sun, up on the right.
  Glow(c, 300, 18, 90, Colour{22, 6, 0}, 2.5f);
  Glow(c, 300, 18, 16, Colour{63, 60, 40}, 1.5f);
  TextLook look;
  look.bevel = 2.5f;
  look.outline = 1.5f;
  look.glow = 8;
  look.glow_colour = {34, 0, 0};
  CentredText(c, "ORVANTIS", 160, 26, 44, look, 1.5f, 1.4f, 1.4f);
  CentredPixelText(c, "DEFENDER OF THE OUTER RIM", 160, 82, Colour{63, 40, 0}, 1, 2);
  // The player's interceptor climbing away from the giant towards a raider
  // and a lancer, all three at one scale so that they keep their sizes in
  // the game to each other.
  constexpr int kShipScale = 2;
  Glow(c, 160, 172, 10, Colour{40, 20, 0}, 2);
  PinShip(c, PlayerShip(), 141, 138, kShipScale);
  PinShip(c, Raider(), 68, 100, kShipScale);
  PinShip(c, Lancer(), 218, 98, kShipScale);
  return Quantize(c);
}

}  // namespace orv::art
