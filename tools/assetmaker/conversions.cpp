// PNG <-> game file conversions for the asset maker and artconv.

#include "tools/assetmaker/conversions.h"

namespace orv::assets {

namespace {

// The palette is checked here because only the indices are passed on; after this, nothing tells
// which colours the file gave them.
IndexedImage ReadGamePicture(const std::string& path) {
  IndexedPng png = ReadIndexedPng(path);
  CheckGamePalette(png, path);
  return png.image;
}

std::string SizeText(const IndexedImage& image) {
  return std::to_string(image.width) + " x " + std::to_string(image.height);
}

}  // namespace

// The images are joined in the order of the sources with nothing between them, so the order on the
// command line is the order in the file.
std::vector<int16_t> SpriteWords(const std::vector<SpriteSource>& sources, int below) {
  std::vector<int16_t> words;
  for (const SpriteSource& source : sources) {
    IndexedImage image = ReadGamePicture(source.png);
    int filled = ImageWords(image.width, image.height);
    // A picture of the wrong size would move every image after it. For example, 31 x 15 pixels are
    // 465, half of that rounded up is 233, and with the 2 extra words the picture fills 235. A
    // source with 0 words skips the comparison.
    if (source.words != 0 && filled != source.words) {
      throw ToolError(source.png + ": a picture of " + SizeText(image) + " fills " +
                      std::to_string(filled) + " words, its place in the file has " +
                      std::to_string(source.words) +
                      " (2 + width x height / 2, rounded up, must match)");
    }
    // With the default limit of 256 every byte passes; with 56 the entries 0 to 55 do.
    for (uint8_t p : image.pixels) {
      if (p >= below) {
        throw ToolError(source.png + ": uses palette entry " + std::to_string(p) +
                        "; this picture may use only entries below " + std::to_string(below));
      }
    }
    std::vector<int16_t> encoded = EncodeImage(image);
    words.insert(words.end(), encoded.begin(), encoded.end());
  }
  return words;
}

// All pictures are read and checked before the file is written, so a faulty one leaves an existing
// file as it was.
void PngToSpriteArray(const std::vector<SpriteSource>& sources, const std::string& ary, int below) {
  WriteItemFile(ary, FormatSpriteArray(SpriteWords(sources, below)));
}

std::vector<std::string> SpriteArrayToPngs(const std::string& ary, const std::string& prefix) {
  size_t rest = 0;
  std::vector<IndexedImage> images = DecodeImages(ParseSpriteArray(ReadFileBytes(ary), ary), &rest);
  if (images.empty()) throw ToolError(ary + ": holds no image");
  // Leftover words would be lost on the way back to a sprite array, so the file is refused, and
  // before the first PNG is written.
  if (rest != 0) {
    throw ToolError(ary + ": " + std::to_string(rest) + " words after image " +
                    std::to_string(images.size()) + " are no image");
  }
  std::vector<std::string> names;
  for (size_t i = 0; i < images.size(); ++i) {
    // Numbers start at 1: the prefix "ship" gives ship-1.png for images[0].
    names.push_back(prefix + "-" + std::to_string(i + 1) + ".png");
    WriteIndexedPng(names.back(), images[i]);
  }
  return names;
}

// The message spells out 320 x 200, so it must change along with the constants.
void PngToScreenFile(const std::string& png, const std::string& gra) {
  IndexedImage screen = ReadGamePicture(png);
  if (screen.width != kScreenWidth || screen.height != kScreenHeight) {
    throw ToolError(png + ": a screen is 320 x 200 pixels, this picture is " + SizeText(screen));
  }
  WriteFileBytes(gra, FormatScreenFile(screen));
}

void ScreenFileToPng(const std::string& gra, const std::string& png) {
  WriteIndexedPng(png, ParseScreenFile(ReadFileBytes(gra), gra));
}

SpriteSource ParseSpriteSource(const std::string& argument) {
  // The last colon counts, so a name may hold others if a count follows: "a:b.png:154" gives
  // "a:b.png" and 154. Without a count, "a:b.png" is refused, since "b.png" is no number.
  size_t colon = argument.rfind(':');
  if (colon == std::string::npos) return {argument, 0};
  std::string count = argument.substr(colon + 1);
  if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos) {
    throw ToolError(argument + ": the word count after ':' is not a number");
  }
  // Only digits get here, so the count is never negative; one too large for an int makes stoi
  // throw. ":0" means the same as no count.
  return {argument.substr(0, colon), std::stoi(count)};
}

}  // namespace orv::assets
