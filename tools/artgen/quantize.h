#pragma once
// Reduces a painted picture to palette indices. Each pixel becomes the
// mixture of two palette colours that best matches it, spread over a 4 x 4
// ordered-dither pattern; colours that the palette holds come out exact.

#include <vector>

#include "tools/artgen/canvas.h"
#include "tools/assetmaker/indexed_png.h"

namespace orv::art {

// `allowed`: the palette entries the picture may use (empty: all 256).
assets::IndexedImage Quantize(const Canvas& canvas, const std::vector<int>& allowed = {});

std::vector<int> EntriesBelow(int end);  // 0 .. end - 1

}  // namespace orv::art
