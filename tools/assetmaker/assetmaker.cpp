// The asset maker: writes the game's data files from the sources in assets/.
//
//   assetmaker sprites OUT.ary [--below N] PICTURE.png[:WORDS] ...
//   assetmaker menufont OUT.ary LIT1.png ... LIT4.png PLAIN1.png ... PLAIN4.png
//   assetmaker screen OUT.gra PICTURE.png
//   assetmaker manual|credits|closing|highscores|setup OUT SOURCE.txt
//   assetmaker icon OUT.png SIZE PICTURE.png
//   assetmaker window-icon OUT.h PICTURE.png
//   assetmaker digests OUT.cpp FILE ...
//
// Any fault in a source stops the build with a message naming the source.

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frontend/menu_pictures.h"
#include "platform/files/file_store.h"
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
               "       assetmaker window-icon OUT.h PICTURE.png\n"
               "       assetmaker digests OUT.cpp FILE ...\n");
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

// The definition of ShippedDigests (app/shipped_digests.h): the files'
// names with their sizes and FNV-1a 64 hashes, as recordings give them.
std::string DigestsSource(const std::vector<std::string>& files) {
  std::string out =
      "// Made by the build (assetmaker digests): the size and FNV-1a 64 hash of\n"
      "// every data file that the build ships.\n\n"
      "#include \"app/shipped_digests.h\"\n\n"
      "namespace orv {\n\n"
      "namespace {\n\n"
      "constexpr ShippedDigest kDigests[] = {\n";
  for (const std::string& path : files) {
    const orv::FileDigest digest = orv::DigestOf(ReadFileBytes(path));
    char line[160];
    std::snprintf(line, sizeof line, "    {\"%s\", {%" PRIu64 ", 0x%016" PRIx64 "}},\n",
                  std::filesystem::path(path).filename().c_str(), digest.size, digest.hash);
    out += line;
  }
  return out + "};\n\n}  // namespace\n\n"
               "std::span<const ShippedDigest> ShippedDigests() { return kDigests; }\n\n"
               "}  // namespace orv\n";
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
    } else if (command == "digests") {
      WriteFileBytes(out, DigestsSource(args));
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
