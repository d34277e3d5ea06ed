// Previews of how the art looks in the game, for the artist's eye.

#include "tools/artgen/previews.h"

#include <array>

#include "platform/display/display.h"
#include "tools/artgen/scenes.h"
#include "tools/assetmaker/game_palette.h"
#include "tools/assetmaker/indexed_png.h"

namespace orv::art {

namespace {

using assets::IndexedImage;

// Copies every pixel, index 0 included, so the image hides what lies under it. Only the right and
// bottom edges are clipped; x0 and y0 must not be negative.
void Put(IndexedImage& screen, const IndexedImage& image, int x0, int y0) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (screen.width > x0 + x && screen.height > y0 + y) screen.at(x0 + x, y0 + y) = image.at(x, y);
}

IndexedImage Read(const std::string& dir, const std::string& name) {
  return assets::ReadIndexedPng(dir + "/" + name + ".png").image;
}

void MenuPreviews(const std::string& art, const std::string& out) {
  const char* const names[4] = {"play", "halloffame", "manual", "quit"};
  for (int lit = 1; lit <= 4; ++lit) {
    IndexedImage screen = MenuBackdrop();
    // All four plain entries go down first, the lit one's too, because the two rectangles differ:
    // for entry 1 the plain picture's row 43 and column 249 stay visible beside the lit one.
    for (int e = 1; e <= 4; ++e) {
      MenuEntryPlace p = PlainPlace(e);
      Put(screen, Read(art, std::string("menu-") + names[e - 1]), p.x, p.y);
    }
    MenuEntryPlace p = LitPlace(lit);
    Put(screen, Read(art, std::string("menu-") + names[lit - 1] + "-lit"), p.x, p.y);
    assets::WriteIndexedPng(out + "/menu-" + std::to_string(lit) + ".png", screen);
  }
}

void LoadingPreview(const std::string& art, const std::string& out) {
  IndexedImage screen(320, 200);
  Put(screen, Read(art, "loading"), 65, 80);
  for (int y = 139; y <= 151; ++y)
    for (int x = 65; x <= 256; ++x)
      screen.at(x, y) = (y == 139 || y == 151 || x == 65 || x == 256) ? 1 : 8;
  // Fills only inside the frame drawn above, so it has to come after it.
  for (int x = 66; x <= 142; ++x)
    for (int y = 140; y <= 150; ++y) screen.at(x, y) = 7;
  // Halfway: the first hundred ramp entries written, the rest still the defaults.
  std::array<assets::Rgb8, 256> palette;
  for (int i = 0; i < 256; ++i) {
    const PaletteEntry& d = DefaultPalette()[i];
    palette[i] = assets::ToRgb8({d.red, d.green, d.blue});
  }
  // Overwrites 100 entries, 56 to 155, of the defaults copied above; the order matters.
  for (int i = 56; i <= 155; ++i) palette[i] = assets::GamePalette()[i];
  assets::WriteIndexedPng(out + "/loading-half.png", screen, palette);
}

void ShipPreview(const std::string& art, const std::string& out) {
  const int scale = 8;
  // In ship pixels the sheet is 102 by 18. The copy below does not clip, so with the margin and
  // gaps the three widths may total 95 at most, and a height 17.
  IndexedImage sheet(3 * 34 * scale, 18 * scale);
  int x = scale;
  for (const char* name : {"ship-player", "ship-raider", "ship-lancer"}) {
    IndexedImage ship = Read(art, name);
    for (int y = 0; y < ship.height * scale; ++y)
      for (int k = 0; k < ship.width * scale; ++k) sheet.at(x + k, scale + y) = ship.at(k / scale, y / scale);
    x += (ship.width + 3) * scale;
  }
  assets::WriteIndexedPng(out + "/ships.png", sheet);
}

}  // namespace

// The PNG files must already be in art_dir; the three previews do not depend on each other.
void WritePreviews(const std::string& art_dir, const std::string& preview_dir) {
  MenuPreviews(art_dir, preview_dir);
  LoadingPreview(art_dir, preview_dir);
  ShipPreview(art_dir, preview_dir);
}

}  // namespace orv::art
