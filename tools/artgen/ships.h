#pragma once
// The three ships, drawn by hand pixel by pixel. Each row is given for the
// left half up to and including the centre column and mirrored.

#include <string>
#include <vector>

#include "tools/assetmaker/indexed_png.h"

namespace orv::art {

// The player's ship, 19 x 16, nose up. It is drawn with exclusive-or over
// black and the stars (colours 1, 8, 14, 15), so it keeps to the sixteen
// text colours: every combination then stays among them.
assets::IndexedImage PlayerShip();
// The first enemy, 31 x 15, nose down: two cannons under columns 4 and 26,
// where its bullets leave.
assets::IndexedImage Raider();
// The second enemy, 31 x 15: a laser emitter under column 15.
assets::IndexedImage Lancer();

// The palette index of a letter of the ship drawings.
int ShipColour(char c);

}  // namespace orv::art
