// Images in image arrays (width x 8, height, then the pixel bytes two to a
// word, the earlier pixel in the low byte) and copies for screen files.

#include <algorithm>
#include <cstdlib>

#include "platform/core/errors.h"
#include "platform/core/pacing.h"
#include "platform/display/display.h"

namespace orv {

namespace {

constexpr int kHeaderWords = 2;

// Pixel byte i of the image that starts at element k.
uint8_t ImageByte(const ImageArray& array, int k, int i) {
  uint16_t word = static_cast<uint16_t>(array[k + kHeaderWords + i / 2]);
  return static_cast<uint8_t>(i % 2 ? word >> 8 : word & 0xFF);
}

void SetImageByte(ImageArray& array, int k, int i, uint8_t value) {
  int16_t& element = array[k + kHeaderWords + i / 2];
  uint16_t word = static_cast<uint16_t>(element);
  word = i % 2 ? (word & 0x00FF) | (value << 8) : (word & 0xFF00) | value;
  element = static_cast<int16_t>(word);
}

// Bytes the array holds from element k to its end.
int64_t BytesFrom(const ImageArray& array, int k) {
  return 2 * (static_cast<int64_t>(array.Last()) - k + 1);
}

}  // namespace

Nanos Display::GetImage(int x1, int y1, int x2, int y2, ImageArray& array, int index) {
  RequireGraphics();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 < 0 || y1 < 0 || x2 >= kWidth || y2 >= kHeight) Fail(kIllegalFunctionCall);
  if (!array.Contains(index)) Fail(kSubscriptOutOfRange);
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  if (BytesFrom(array, index) < 2 * kHeaderWords + static_cast<int64_t>(w) * h)
    Fail(kIllegalFunctionCall);

  array[index] = static_cast<int16_t>(w * 8);
  array[index + 1] = static_cast<int16_t>(h);
  int i = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) SetImageByte(array, index, i++, Pixel(x, y));
  return static_cast<Nanos>(w) * h * pacing::kCopiedPixel;
}

Nanos Display::PutImage(const ImageArray& array, int index, int x, int y, PutAction action) {
  RequireGraphics();
  if (!array.Contains(index) || !array.Contains(index + 1)) Fail(kSubscriptOutOfRange);
  const int w = array[index] / 8, h = array[index + 1];
  if (w <= 0 || h <= 0) Fail(kIllegalFunctionCall);
  // The image must be all there: nothing is read beyond the array.
  if (BytesFrom(array, index) < 2 * kHeaderWords + static_cast<int64_t>(w) * h)
    Fail(kIllegalFunctionCall);
  // Only the far corner is checked against the viewport.
  if (x < 0 || y < 0 || !InViewport(x + w - 1, y + h - 1)) Fail(kIllegalFunctionCall);

  int i = 0;
  for (int row = y; row < y + h; ++row) {
    uint8_t* pixel = &pixels_[row * kWidth + x];
    for (int column = 0; column < w; ++column, ++pixel) {
      uint8_t byte = ImageByte(array, index, i++);
      *pixel = action == PutAction::Xor ? *pixel ^ byte : byte;
    }
  }
  dirty_ = true;
  return static_cast<Nanos>(w) * h * pacing::kCopiedPixel;
}

Nanos Display::CopyToScreen(size_t offset, const uint8_t* bytes, size_t n) {
  if (offset < pixels_.size()) {
    size_t kept = std::min(n, pixels_.size() - offset);
    std::copy(bytes, bytes + kept, pixels_.begin() + offset);
    dirty_ = true;
  }
  return static_cast<Nanos>(n) * pacing::kCopiedPixel;
}

}  // namespace orv
