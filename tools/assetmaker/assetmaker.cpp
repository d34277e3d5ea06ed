// The asset maker: writes the game's data files from the sources in assets/.
//
//   assetmaker sprites OUT.ary [--below N] PICTURE.png[:WORDS] ...
//   assetmaker menufont OUT.ary LIT1.png ... LIT4.png PLAIN1.png ... PLAIN4.png
//   assetmaker screen OUT.gra PICTURE.png
//   assetmaker manual|credits|closing|highscores|setup OUT SOURCE.txt
//   assetmaker icon OUT.png SIZE PICTURE.png
//   assetmaker window-icon OUT.h PICTURE.png
//
// Any fault in a source stops the build with a message naming the source.

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frontend/menu_pictures.h"
#include "tools/assetmaker/conversions.h"
#include "tools/assetmaker/icons.h"
#include "tools/assetmaker/text_files.h"

using namespace orv::assets;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: assetmaker sprites OUT.ary [--below N] PICTURE.png[:WORDS] ...\n"
               "       assetmaker menufont OUT.ary LIT1.png ... LIT4.png PLAIN1.png ... "
               "PLAIN4.png\n"
               "       assetmaker screen OUT.gra PICTURE.png\n"
               "       assetmaker manual|credits|closing|highscores|setup OUT SOURCE.txt\n"
               "       assetmaker icon OUT.png SIZE PICTURE.png\n"
               "       assetmaker window-icon OUT.h PICTURE.png\n");
  return 2;
}

void MakeSprites(const std::string& out, std::vector<std::string> args) {
  int below = 256;
  if (args.size() >= 2 && args[0] == "--below") {
    below = std::stoi(args[1]);
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) throw ToolError("sprites: no picture given");
  std::vector<SpriteSource> sources;
  for (const std::string& a : args) sources.push_back(ParseSpriteSource(a));
  PngToSpriteArray(sources, out, below);
}

// The menu's pictures, the four highlighted entries and then the four plain
// ones, each filling the range of element numbers that the game gives it.
void MakeMenuFont(const std::string& out, const std::vector<std::string>& pictures) {
  using namespace orv::menu_pictures;
  if (pictures.size() != 2 * kEntries) {
    throw ToolError("menufont: the four highlighted entries, then the four plain ones");
  }
  std::vector<SpriteSource> sources;
  for (int i = 0; i < kEntries; ++i) sources.push_back({pictures[i], MarkWords(i)});
  for (int i = 0; i < kEntries; ++i) sources.push_back({pictures[kEntries + i], ItemWords(i)});
  PngToSpriteArray(sources, out);
}

// The icon picture with the transparency around it, checked for the game's
// palette.
RgbaImage ReadIcon(const std::string& path) {
  const IndexedPng png = ReadIndexedPng(path);
  CheckGamePalette(png, path);
  return IconFromPicture(png.image);
}

using TextMaker = std::function<std::string(const std::string& source, const std::string& path)>;

const std::map<std::string, TextMaker>& TextMakers() {
  static const std::map<std::string, TextMaker> makers = {
      {"manual", [](auto& s, auto& p) { return FormatRecords(ParseManual(s, p)); }},
      {"credits", [](auto& s, auto& p) { return FormatRecords(MakeCredits(s, p)); }},
      {"closing", [](auto& s, auto& p) { return FormatRecords(MakeClosingScreen(s, p)); }},
      {"highscores", [](auto& s, auto& p) { return MakeHighScores(s, p); }},
      {"setup", [](auto& s, auto& p) { return MakeSetup(s, p); }},
  };
  return makers;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string command = argv[1], out = argv[2];
  std::vector<std::string> args(argv + 3, argv + argc);
  try {
    if (command == "sprites") {
      MakeSprites(out, args);
    } else if (command == "menufont") {
      MakeMenuFont(out, args);
    } else if (command == "icon" && args.size() == 2) {
      WriteRgbaPng(out, ScaleIcon(ReadIcon(args[1]), std::stoi(args[0])));
    } else if (command == "window-icon" && args.size() == 1) {
      WriteFileBytes(out, IconHeader(ReadIcon(args[0])));
    } else if (command == "screen" && args.size() == 1) {
      PngToScreenFile(args[0], out);
    } else if (auto maker = TextMakers().find(command); maker != TextMakers().end() && args.size() == 1) {
      WriteItemFile(out, maker->second(ReadFileBytes(args[0]), args[0]));
    } else {
      return Usage();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetmaker: %s\n", e.what());
    return 1;
  }
  return 0;
}
