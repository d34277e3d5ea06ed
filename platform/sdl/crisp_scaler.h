#pragma once
// Crisp enlargement on the processor, for windows without a GPU: the image
// is enlarged by whole numbers of pixels first (each pixel a block of equal
// size), then smoothly to the exact size, so that only the few rows and
// columns where the two sizes disagree are blended. Without the first step
// smoothing would blur every pixel; without the second some rows would be
// a pixel taller than others.

#include <cstdint>
#include <utility>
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

// A rectangle of the output: columns x to x + width - 1 of rows y to
// y + height - 1.
struct OutputRect {
  int x, y, width, height;
};

class CrispScaler {
 public:
  // Source columns are compared and enlarged in blocks of this many (or
  // more, so that a row has at most kMaxBlocks).
  static constexpr int kBlockColumns = 16;
  static constexpr int kMaxBlocks = 64;
  // The rectangles written are given in bands of this many output rows.
  static constexpr int kBandRows = 32;

  // Writes `image` scaled to width x height into 32-bit pixels 0x00RRGGBB,
  // `pitch` pixels from one row to the next. `out` is taken to hold what
  // the last call wrote there (same place, pitch and sizes, and no Forget
  // since): then only the output pixels made of source pixels that changed
  // are written again, block by block of kBlockColumns source columns, so
  // that a circle's rim rewrites little more than its arcs. Returns
  // rectangles that hold every pixel written, top to bottom, at most a few
  // to a band of kBandRows output rows.
  const std::vector<OutputRect>& Scale(const RgbImage& image, uint32_t* out, int pitch, int width,
                                       int height);
  // The output no longer holds the last image: the next Scale writes it whole.
  void Forget() { last_rgb_.clear(); }

 private:
  using BlockMask = uint64_t;  // one bit a block of source columns
  void Resize(const RgbImage& image, int width, int height);
  BlockMask ChangedBlocks(const RgbImage& image, int y, bool whole) const;
  // Calls run(from, to) for the output columns of each run of blocks.
  template <typename Run>
  void ForEachRun(BlockMask blocks, Run run) const;
  void ScaleAcross(const RgbImage& image, int y, BlockMask blocks);
  void WriteRow(uint32_t* to, int y, int from_x, int to_x) const;

  int source_width_ = 0, source_height_ = 0, width_ = 0, height_ = 0;
  std::vector<ScaleTap> columns_, rows_;
  int block_width_ = kBlockColumns;
  // The output columns made of each block of source columns: from, to.
  std::vector<std::pair<int, int>> block_columns_;
  std::vector<uint32_t> packed_;    // one source row as 0x00RRGGBB
  std::vector<uint32_t> across_;    // every source row, scaled across
  std::vector<uint8_t> last_rgb_;   // the image last written, empty when unknown
  const uint32_t* last_out_ = nullptr;
  int last_pitch_ = 0;
  std::vector<BlockMask> changed_;  // of each source row, since the last image
  std::vector<OutputRect> written_;
};

}  // namespace orv
