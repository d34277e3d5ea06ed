// artconv: converts the game's picture files to indexed PNG and back, so
// that the art can be changed in any paint program that keeps palette
// indices.
//
//   artconv gra2png SCREEN.gra PICTURE.png
//   artconv png2gra PICTURE.png SCREEN.gra
//   artconv ary2png SPRITES.ary PREFIX      (writes PREFIX-1.png, PREFIX-2.png, ...)
//   artconv png2ary SPRITES.ary PICTURE.png[:WORDS] ...

#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetmaker/conversions.h"

using namespace orv::assets;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: artconv gra2png SCREEN.gra PICTURE.png\n"
               "       artconv png2gra PICTURE.png SCREEN.gra\n"
               "       artconv ary2png SPRITES.ary PREFIX\n"
               "       artconv png2ary SPRITES.ary PICTURE.png[:WORDS] ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "gra2png" && args.size() == 2) {
      ScreenFileToPng(args[0], args[1]);
    } else if (command == "png2gra" && args.size() == 2) {
      PngToScreenFile(args[0], args[1]);
    } else if (command == "ary2png" && args.size() == 2) {
      for (const std::string& name : SpriteArrayToPngs(args[0], args[1])) {
        std::printf("%s\n", name.c_str());
      }
    } else if (command == "png2ary") {
      std::vector<SpriteSource> sources;
      for (size_t i = 1; i < args.size(); ++i) sources.push_back(ParseSpriteSource(args[i]));
      PngToSpriteArray(sources, args[0]);
    } else {
      return Usage();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "artconv: %s\n", e.what());
    return 1;
  }
  return 0;
}
