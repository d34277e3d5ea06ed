#pragma once
// Pictures of how the art looks in the game, for the artist's eye: the menu
// over its rings, the loading screen halfway through its ramp, the ships
// enlarged. Read from the PNG files, so hand-made changes show too.

#include <string>

namespace orv::art {

void WritePreviews(const std::string& art_dir, const std::string& preview_dir);

}  // namespace orv::art
