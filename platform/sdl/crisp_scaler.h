#pragma once
// Crisp enlargement on the processor, for windows without a GPU: the image
// is enlarged by whole numbers of pixels first (each pixel a block of equal
// size), then smoothly to the exact size, so that only the few rows and
// columns where the two sizes disagree are blended. Without the first step
// smoothing would blur every pixel; without the second some rows would be
// a pixel taller than others.

#include <cstdint>
#include <vector>

#include "platform/render.h"

namespace orv {

// For one output pixel along an axis: the two source pixels it is made of
// and the weight of the second, in 256ths.
struct ScaleTap {
  int first;
  int second;
  uint32_t weight;
};

// The taps of every output pixel along an axis of `source` pixels shown as `output`.
std::vector<ScaleTap> CrispTaps(int source, int output);

class CrispScaler {
 public:
  // Writes `image` scaled to width x height into 32-bit pixels 0x00RRGGBB,
  // `pitch` pixels from one row to the next.
  void Scale(const RgbImage& image, uint32_t* out, int pitch, int width, int height);

 private:
  int source_width_ = 0, source_height_ = 0, width_ = 0, height_ = 0;
  std::vector<ScaleTap> columns_, rows_;
  std::vector<uint32_t> packed_;  // one source row as 0x00RRGGBB
  std::vector<uint32_t> across_;  // every source row, scaled across
};

}  // namespace orv
