// artgen: paints the game's pictures and writes them as indexed PNG files
// into assets/art/, where the build picks them up. Run it again after
// changing a picture here; a picture touched up by hand is simply no
// longer regenerated (leave it out with --only).
//
//   artgen OUT_DIR [--only NAME ...] [--preview PREVIEW_DIR]

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/artgen/icon.h"
#include "tools/artgen/previews.h"
#include "tools/artgen/scenes.h"
#include "tools/artgen/ships.h"

using namespace orv;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: artgen OUT_DIR [--only NAME ...] [--preview PREVIEW_DIR]\n");
    return 2;
  }
  const std::string out = argv[1];
  std::set<std::string> only;
  std::string preview;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--preview" && i + 1 < argc) preview = argv[++i];
    else if (a == "--only") continue;
    else only.insert(a);
  }
  std::map<std::string, std::function<assets::IndexedImage()>> pictures = {
      {"loading", art::LoadingPicture},
      {"tamvelin", art::MakerLogo},
      {"presents", art::PresentsScreen},
      {"orvantis", art::TitleScreen},
      {"ship-player", art::PlayerShip},
      {"ship-raider", art::Raider},
      {"ship-lancer", art::Lancer},
      {"icon", art::Icon},
  };
  const char* const entries[4] = {"play", "halloffame", "manual", "quit"};
  for (int e = 1; e <= 4; ++e) {
    pictures[std::string("menu-") + entries[e - 1]] = [e] { return art::MenuEntry(e, false); };
    pictures[std::string("menu-") + entries[e - 1] + "-lit"] = [e] { return art::MenuEntry(e, true); };
  }
  try {
    for (const auto& [name, paint] : pictures) {
      if (!only.empty() && !only.count(name)) continue;
      assets::WriteIndexedPng(out + "/" + name + ".png", paint());
      std::printf("%s/%s.png\n", out.c_str(), name.c_str());
    }
    if (!preview.empty()) art::WritePreviews(out, preview);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "artgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
