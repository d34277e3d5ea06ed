#pragma once
// The game's icon: the player's interceptor on a rounded square of deep
// space, 64 x 64 in the game's palette. Index 0 around the square (every
// 0 that reaches the edge without crossing the rim) is transparent when
// the build turns it into the desktop's icons (tools/assetmaker/icons.h).

#include "tools/assetmaker/indexed_png.h"

namespace orv::art {

inline constexpr int kIconSize = 64;

assets::IndexedImage Icon();

}  // namespace orv::art
