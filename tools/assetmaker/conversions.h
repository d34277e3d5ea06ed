#pragma once
// PNG <-> game file conversions, shared by the asset maker (the build) and
// artconv (for people who change the art).

#include <string>
#include <vector>

#include "tools/assetmaker/image_files.h"

namespace orv::assets {

// A picture for a sprite-array file and the number of words it must fill
// there (0: any size).
struct SpriteSource {
  std::string png;
  int words = 0;
};

// Reads each picture (checking its palette and, when given, its size) and
// returns the words of all images one after the other. Pictures shown
// before the red ramp is written pass `below` = 56: every index must lie
// under it.
std::vector<int16_t> SpriteWords(const std::vector<SpriteSource>& sources, int below = 256);

void PngToSpriteArray(const std::vector<SpriteSource>& sources, const std::string& ary, int below = 256);
// Writes prefix-1.png, prefix-2.png, ... for the images of the file; returns their names.
std::vector<std::string> SpriteArrayToPngs(const std::string& ary, const std::string& prefix);

void PngToScreenFile(const std::string& png, const std::string& gra);
void ScreenFileToPng(const std::string& gra, const std::string& png);

// "name.png:2432" -> {"name.png", 2432}; "name.png" -> {"name.png", 0}.
SpriteSource ParseSpriteSource(const std::string& argument);

}  // namespace orv::assets
