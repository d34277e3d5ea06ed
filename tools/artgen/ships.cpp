// The three ships, drawn pixel by pixel.

#include "tools/artgen/ships.h"

#include <stdexcept>

namespace orv::art {

namespace {

// Red ramp entry showing red level r (0 to 62).
constexpr int Red(int r) { return 55 + (r * 32 + 5) / 10; }

// Each half row ends with the centre column, so the copy back starts at the letter before it and
// the centre is not doubled: 10 letters become 19 and 16 become 31. "..R....DLL" turns into
// "..R....DLLLD....R..".
std::vector<std::string> Mirror(const std::vector<std::string>& halves) {
  std::vector<std::string> rows;
  for (const std::string& half : halves) {
    std::string row = half;
    for (int i = int(half.size()) - 2; i >= 0; --i) row += half[i];
    rows.push_back(row);
  }
  return rows;
}

// Both sizes are checked against the drawing, so a row with a letter too many or too few stops the
// tool instead of shifting pixels. The height comes first because the loop indexes rows up to it.
assets::IndexedImage FromRows(const std::vector<std::string>& rows, int width, int height) {
  if (int(rows.size()) != height) throw std::logic_error("ship drawing has the wrong height");
  assets::IndexedImage image(width, height);
  for (int y = 0; y < height; ++y) {
    if (int(rows[y].size()) != width) throw std::logic_error("ship drawing has the wrong width");
    // Every index ShipColour returns fits a byte; the highest is 253, for '7'. A letter it does
    // not know throws, and no image is returned.
    for (int x = 0; x < width; ++x) image.at(x, y) = uint8_t(ShipColour(rows[y][x]));
  }
  return image;
}

}  // namespace

// Upper and lower case are different colours ('b' is 1, 'B' is 9), and the digits rise from dark
// to bright red. The ramp letters have their colours only once the red ramp is in the palette.
int ShipColour(char c) {
  switch (c) {
    case '.': return 0;
    // The sixteen text colours.
    case 'b': return 1;   // blue
    case 'c': return 3;   // cyan
    case 'r': return 4;   // red
    case 'n': return 6;   // brown
    case 'L': return 7;   // light grey
    case 'D': return 8;   // dark grey
    case 'B': return 9;   // light blue
    case 'T': return 11;  // light cyan
    case 'R': return 12;  // light red
    case 'Z': return 14;  // pale yellow
    case 'W': return 15;  // white
    // Hues and greys of the VGA palette.
    case 'g': return 22;  // grey
    case 'G': return 26;  // light grey
    case 'v': return 33;  // violet
    case 'p': return 34;  // purple
    case 'M': return 36;  // magenta
    case 'm': return 5;   // dark magenta
    case 'P': return 13;  // pink
    case 'O': return 41;  // orange-red
    case 'o': return 42;  // orange
    case 'Y': return 44;  // yellow
    case 'C': return 52;  // cyan
    case 'k': return 54;  // sky blue
    // The red ramp.
    case '1': return Red(8);
    // Worked through: 55 + (16 x 32 + 5) / 10 = 55 + 51 = 106, and ramp step 51 divided by 3.2 is
    // 15.9, which rounds back to red 16.
    case '2': return Red(16);
    case '3': return Red(26);
    case '4': return Red(36);
    case '5': return Red(46);
    case '6': return Red(56);
    case '7': return Red(62);
  }
  // Reached by any character without a case, so a mistyped letter is reported by name and not
  // painted as background.
  throw std::logic_error(std::string("no ship colour for '") + c + "'");
}

// Ten letters a row give the 19 columns. A new letter must have an index below 16: 'W' (15) over a
// star of colour 8 gives 7, still a text colour, but 'g' (22) over a star of colour 15 would give
// 25. Background dots are 0, which exclusive-or leaves without effect.
assets::IndexedImage PlayerShip() {
  return FromRows(Mirror({
                      ".........W",
                      "........LW",
                      "........LT",
                      ".......LTB",
                      ".......LTb",
                      ".......DLB",
                      "..R....DLL",
                      "..L...DDLW",
                      "..L..DLLLW",
                      ".DLDDLLLBW",
                      "DLLLLLLLWW",
                      "DLBBLLLLLW",
                      ".DDDDDDLDL",
                      "......DDRZ",
                      ".......RZ.",
                      "........r.",
                  }),
                  19, 16);
}

// Sixteen letters a row give 31 columns, the last letter being column 15. The cannon at letter 4
// of the two bottom rows is mirrored to column 30 - 4 = 26, so moving it moves both cannons, and
// the place where the bullets leave must follow. The digits need the red ramp.
assets::IndexedImage Raider() {
  return FromRows(Mirror({
                      "............DoYo",
                      "............DgOg",
                      "...........DgGLG",
                      "..........DggGL3",
                      "........DDDgGGL4",
                      "......DD2gggGGL5",
                      "....DD2344DggGL6",
                      "..DD23455DDDgGL7",
                      ".D234566D..DgGZ7",
                      "D23456DD....DgZY",
                      "D34DgD.......DgL",
                      "..DgGD........Dg",
                      "...DLD.........D",
                      "....L...........",
                      "....Y...........",
                  }),
                  31, 15);
}

// The emitter is the last letter of the lower rows, the centre column, which Mirror does not
// repeat; the bottom row "DT" becomes a tip of three pixels, "DTD". No red ramp letter is used
// here: the highest index is 52, for 'C'.
assets::IndexedImage Lancer() {
  return FromRows(Mirror({
                      "..............DD",
                      "............DpPT",
                      "...........DpPTW",
                      "......DDDDDmpPTT",
                      "...DDmmMMMMMmpPP",
                      ".DmmMMPPPPMMMmmm",
                      "DmMPPWPPPPPPMMMM",
                      "DmMMCMMMCMMMCMMM",
                      ".DvvvvvvvvvvvvvB",
                      "..DDbbbbbbbbbDcC",
                      "............DcTW",
                      ".............DCW",
                      ".............DTW",
                      "..............CW",
                      "..............DT",
                  }),
                  31, 15);
}

}  // namespace orv::art
