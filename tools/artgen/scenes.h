#pragma once
// The game's pictures, each painted from scratch.

#include <string>

#include "tools/assetmaker/indexed_png.h"

namespace orv::art {

// 192 x 44, shown while the red ramp is written: entries below 56 only.
assets::IndexedImage LoadingPicture();

// The menu's entries (1 to 4), plain and highlighted, at the sizes and
// places the menu draws them.
struct MenuEntryPlace {
  int x, y, width, height;
};
MenuEntryPlace PlainPlace(int entry);
MenuEntryPlace LitPlace(int entry);
// A highlighted entry reaches a pixel beyond its plain picture here and
// there; those pixels show what the backdrop shows there, so that the plain
// picture drawn over the highlight leaves nothing of it behind.
assets::IndexedImage MenuEntry(int entry, bool lit);

// The menu's rings on a black screen, 320 x 200, drawn as the menu draws them.
assets::IndexedImage MenuBackdrop();

// Whole screens, 320 x 200.
assets::IndexedImage MakerLogo();
assets::IndexedImage PresentsScreen();
assets::IndexedImage TitleScreen();

}  // namespace orv::art
