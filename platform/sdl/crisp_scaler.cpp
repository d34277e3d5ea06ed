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
  const uint32_t red_blue = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8 & 0xFF00FF;
  const uint32_t green = ((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8 & 0x00FF00;
  return red_blue | green;
}

}  // namespace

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
    if (tap.first != tap.second) tap.weight = static_cast<uint32_t>(std::lround((centre - left) * 256));
    if (tap.weight == 256) tap = {tap.second, tap.second, 0};
    if (tap.weight == 0) tap.second = tap.first;
    taps[o] = tap;
  }
  return taps;
}

const std::vector<RowSpan>& CrispScaler::Scale(const RgbImage& image, uint32_t* out, int pitch,
                                              int width, int height) {
  written_.clear();
  if (image.width <= 0 || image.height <= 0 || width <= 0 || height <= 0) return written_;
  if (image.width != source_width_ || image.height != source_height_ || width != width_ ||
      height != height_) {
    source_width_ = image.width, source_height_ = image.height, width_ = width, height_ = height;
    columns_ = CrispTaps(image.width, width);
    rows_ = CrispTaps(image.height, height);
    across_.assign(static_cast<size_t>(image.height) * width, 0);
    Forget();
  }
  const bool whole = last_rgb_.size() != image.rgb.size() || out != last_out_ || pitch != last_pitch_;
  const size_t row_bytes = static_cast<size_t>(image.width) * 3;
  changed_.assign(image.height, whole);
  for (int y = 0; y < image.height; ++y) {
    const size_t at = y * row_bytes;
    if (!whole) changed_[y] = std::memcmp(&image.rgb[at], &last_rgb_[at], row_bytes) != 0;
    if (changed_[y]) ScaleAcross(image, y);
  }
  for (int y = 0; y < height; ++y) {
    if (!changed_[rows_[y].first] && !changed_[rows_[y].second]) continue;
    WriteRow(out + static_cast<size_t>(y) * pitch, y);
    if (!written_.empty() && written_.back().first + written_.back().count == y) ++written_.back().count;
    else written_.push_back({y, 1});
  }
  last_rgb_ = image.rgb;
  last_out_ = out;
  last_pitch_ = pitch;
  return written_;
}

void CrispScaler::ScaleAcross(const RgbImage& image, int y) {
  packed_.resize(image.width);
  const uint8_t* rgb = &image.rgb[static_cast<size_t>(y) * image.width * 3];
  for (int x = 0; x < image.width; ++x, rgb += 3)
    packed_[x] = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
  uint32_t* to = &across_[static_cast<size_t>(y) * width_];
  for (int x = 0; x < width_; ++x) {
    const ScaleTap& t = columns_[x];
    to[x] = t.weight ? Blend(packed_[t.first], packed_[t.second], t.weight) : packed_[t.first];
  }
}

void CrispScaler::WriteRow(uint32_t* to, int y) const {
  const ScaleTap& t = rows_[y];
  const uint32_t* a = &across_[static_cast<size_t>(t.first) * width_];
  if (t.weight == 0) {
    std::memcpy(to, a, width_ * sizeof(uint32_t));
    return;
  }
  const uint32_t* b = &across_[static_cast<size_t>(t.second) * width_];
  for (int x = 0; x < width_; ++x) to[x] = Blend(a[x], b[x], t.weight);
}

}  // namespace orv
