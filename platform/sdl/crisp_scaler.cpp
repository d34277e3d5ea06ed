// Crisp enlargement on the processor: the taps of each output pixel, and the rows they make.

#include "platform/sdl/crisp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orv {

namespace {

// a and b mixed, b by weight / 256; red and blue are mixed together.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  // Red and blue sit 16 bits apart and the two weights add up to 256, so each product sum stays
  // within 16 bits and neither colour spills into the other. The shift binds tighter than the last
  // mask, which drops the fractions: 0x00 and 0xFF at weight 128 give 255 * 128 >> 8 = 127.
  const uint32_t red_blue = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8 & 0xFF00FF;
  const uint32_t green = ((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8 & 0x00FF00;
  return red_blue | green;
}

}  // namespace

// Both sizes must be above zero. With source 2 and output 3 the factor is 2 and the enlarged axis
// 4 pixels: the centres 0.17, 1.5 and 2.83 give source pixel 0 alone, 0 and 1 at weight 128, then
// 1 alone. An output smaller than the source gets factor 1.
std::vector<ScaleTap> CrispTaps(int source, int output) {
  // The smallest whole enlargement that reaches the output size.
  const int factor = std::max(1, (output + source - 1) / source);
  const int enlarged = source * factor;
  std::vector<ScaleTap> taps(output);
  for (int o = 0; o < output; ++o) {
    // The output pixel's centre on the enlarged image, between two of its pixels.
    const double centre = std::clamp((o + 0.5) * enlarged / output - 0.5, 0.0, enlarged - 1.0);
    const int left = static_cast<int>(centre);
    const int right = std::min(left + 1, enlarged - 1);
    ScaleTap tap{left / factor, right / factor, 0};
    // Two enlarged neighbours cut from the same source pixel need no blending, so the weight stays
    // 0.
    if (tap.first != tap.second) tap.weight = static_cast<uint32_t>(std::lround((centre - left) * 256));
    // Rounding can reach 256 when the centre lies almost on the right pixel; that pixel is then
    // taken whole, which keeps weights within 0 to 255.
    if (tap.weight == 256) tap = {tap.second, tap.second, 0};
    // A second pixel without weight is dropped, so that a change in it does not cause this output
    // pixel to be written again.
    if (tap.weight == 0) tap.second = tap.first;
    taps[o] = tap;
  }
  return taps;
}

const std::vector<OutputRect>& CrispScaler::Scale(const RgbImage& image, uint32_t* out, int pitch,
                                                 int width, int height) {
  written_.clear();
  if (image.width <= 0 || image.height <= 0 || width <= 0 || height <= 0) return written_;
  if (image.width != source_width_ || image.height != source_height_ || width != width_ ||
      height != height_)
    Resize(image, width, height);
  // Forget, also called by Resize, empties last_rgb_, so the size comparison catches both cases.
  const bool whole = last_rgb_.size() != image.rgb.size() || out != last_out_ || pitch != last_pitch_;
  // The zeros only make room for the row copies below; they are not compared, since a whole write
  // marks every block as changed.
  if (whole) last_rgb_.assign(image.rgb.size(), 0);
  const size_t row_bytes = static_cast<size_t>(image.width) * 3;
  for (int y = 0; y < image.height; ++y) {
    changed_[y] = ChangedBlocks(image, y, whole);
    if (!changed_[y]) continue;
    ScaleAcross(image, y, changed_[y]);
    std::memcpy(&last_rgb_[y * row_bytes], &image.rgb[y * row_bytes], row_bytes);
  }
  // Starts only after all source rows are scaled across, because an output row may blend two of
  // them.
  for (int band = 0; band < height; band += kBandRows) {
    BlockMask band_blocks = 0;
    int first = -1, end = -1;
    for (int y = band; y < std::min(band + kBandRows, height); ++y) {
      const BlockMask blocks = changed_[rows_[y].first] | changed_[rows_[y].second];
      if (!blocks) continue;
      ForEachRun(blocks, [&](int from, int to) { WriteRow(out + static_cast<size_t>(y) * pitch, y, from, to); });
      band_blocks |= blocks;
      if (first < 0) first = y;
      end = y + 1;
    }
    // One rectangle per run covers the band's first to last written row, so it may also take in
    // pixels that were not rewritten.
    if (band_blocks)
      ForEachRun(band_blocks, [&](int from, int to) { written_.push_back({from, first, to - from, end - first}); });
  }
  last_out_ = out;
  last_pitch_ = pitch;
  return written_;
}

void CrispScaler::Resize(const RgbImage& image, int width, int height) {
  source_width_ = image.width, source_height_ = image.height, width_ = width, height_ = height;
  columns_ = CrispTaps(image.width, width);
  rows_ = CrispTaps(image.height, height);
  across_.assign(static_cast<size_t>(image.height) * width, 0);
  changed_.assign(image.height, 0);
  // Rounded up so that the blocks fit the mask's 64 bits: 320 columns make 20 blocks of 16, while
  // 1100 columns need blocks of 18, which makes 62.
  block_width_ = std::max(kBlockColumns, (image.width + kMaxBlocks - 1) / kMaxBlocks);
  const int blocks = (image.width + block_width_ - 1) / block_width_;
  // Starts as an empty range, from past to; it stays so for a block that no output column samples
  // when the image is shrunk.
  block_columns_.assign(blocks, {width, 0});
  for (int x = 0; x < width; ++x) {
    // A column blended across a block border counts for both blocks, so a change in either one
    // rewrites it.
    for (const int source : {columns_[x].first, columns_[x].second}) {
      auto& [from, to] = block_columns_[source / block_width_];
      from = std::min(from, x);
      to = std::max(to, x + 1);
    }
  }
  Forget();
}

CrispScaler::BlockMask CrispScaler::ChangedBlocks(const RgbImage& image, int y, bool whole) const {
  const int blocks = static_cast<int>(block_columns_.size());
  // Shifting a 64-bit value by 64 is undefined, so a full mask is made separately.
  if (whole) return blocks == kMaxBlocks ? ~BlockMask{0} : (BlockMask{1} << blocks) - 1;
  const size_t row_bytes = static_cast<size_t>(image.width) * 3;
  const uint8_t* now = &image.rgb[y * row_bytes];
  const uint8_t* before = &last_rgb_[y * row_bytes];
  if (std::memcmp(now, before, row_bytes) == 0) return 0;
  BlockMask changed = 0;
  const size_t block_bytes = static_cast<size_t>(block_width_) * 3;
  for (int b = 0; b < blocks; ++b) {
    const size_t at = b * block_bytes;
    // The last block may be narrower than the others; the minimum keeps the comparison inside the
    // row.
    if (std::memcmp(now + at, before + at, std::min(block_bytes, row_bytes - at)) != 0) changed |= BlockMask{1} << b;
  }
  return changed;
}

template <typename Run>
void CrispScaler::ForEachRun(BlockMask blocks, Run run) const {
  const int count = static_cast<int>(block_columns_.size());
  for (int b = 0; b < count;) {
    if (!(blocks >> b & 1)) {
      ++b;
      continue;
    }
    // Neighbouring changed blocks are joined into one range, so a column shared by two of them is
    // handled once.
    int from = width_, to = 0;
    for (; b < count && (blocks >> b & 1); ++b) {
      from = std::min(from, block_columns_[b].first);
      to = std::max(to, block_columns_[b].second);
    }
    if (from < to) run(from, to);
  }
}

// The whole row is packed even when few blocks changed, since a column at a block's edge may blend
// in a pixel of the unchanged block beside it.
void CrispScaler::ScaleAcross(const RgbImage& image, int y, BlockMask blocks) {
  packed_.resize(image.width);
  const uint8_t* rgb = &image.rgb[static_cast<size_t>(y) * image.width * 3];
  for (int x = 0; x < image.width; ++x, rgb += 3)
    packed_[x] = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
  uint32_t* to = &across_[static_cast<size_t>(y) * width_];
  ForEachRun(blocks, [&](int from, int end) {
    for (int x = from; x < end; ++x) {
      const ScaleTap& t = columns_[x];
      to[x] = t.weight ? Blend(packed_[t.first], packed_[t.second], t.weight) : packed_[t.first];
    }
  });
}

// Reads across_ only, where blocks that did not change still hold their values from earlier calls.
void CrispScaler::WriteRow(uint32_t* to, int y, int from_x, int to_x) const {
  const ScaleTap& t = rows_[y];
  const uint32_t* a = &across_[static_cast<size_t>(t.first) * width_];
  if (t.weight == 0) {
    std::memcpy(to + from_x, a + from_x, static_cast<size_t>(to_x - from_x) * sizeof(uint32_t));
    return;
  }
  const uint32_t* b = &across_[static_cast<size_t>(t.second) * width_];
  for (int x = from_x; x < to_x; ++x) to[x] = Blend(a[x], b[x], t.weight);
}

}  // namespace orv
