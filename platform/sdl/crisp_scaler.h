#pragma once
// Crisp enlargement on the processor, for windows without a GPU: the image
// is enlarged by whole numbers of pixels first (each pixel a block of equal
// size), then smoothly to the exact size, so that only the few rows and
// columns where the two sizes disagree are blended. Without the first step
// smoothing would blur every pixel; without the second some rows would be
// a pixel taller than others.

#include <cstdint>
#include <vector>

#include "platform/display/render.h"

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

// Output rows `first` to `first + count - 1`.
struct RowSpan {
  int first;
  int count;
};

class CrispScaler {
 public:
  // Writes `image` scaled to width x height into 32-bit pixels 0x00RRGGBB,
  // `pitch` pixels from one row to the next. `out` is taken to hold what
  // the last call wrote there (same place, pitch and sizes, and no Forget
  // since): then only the output rows whose source rows changed are written
  // again, which in a game is a small part of the screen. Returns the
  // output rows written, in order.
  const std::vector<RowSpan>& Scale(const RgbImage& image, uint32_t* out, int pitch, int width,
                                    int height);
  // The output no longer holds the last image: the next Scale writes it whole.
  void Forget() { last_rgb_.clear(); }

 private:
  void ScaleAcross(const RgbImage& image, int y);
  void WriteRow(uint32_t* to, int y) const;

  int source_width_ = 0, source_height_ = 0, width_ = 0, height_ = 0;
  std::vector<ScaleTap> columns_, rows_;
  std::vector<uint32_t> packed_;  // one source row as 0x00RRGGBB
  std::vector<uint32_t> across_;  // every source row, scaled across
  std::vector<uint8_t> last_rgb_;  // the image last written, empty when unknown
  const uint32_t* last_out_ = nullptr;
  int last_pitch_ = 0;
  std::vector<bool> changed_;  // source rows that differ from the last image
  std::vector<RowSpan> written_;
};

}  // namespace orv
