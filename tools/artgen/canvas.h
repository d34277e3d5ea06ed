#pragma once
// A picture being painted: colours in palette units (0 to 63 a component),
// later reduced to the game's palette by Quantize. A pixel may also be
// pinned to an exact palette index (stars, hand-placed pixels), which the
// reduction keeps.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orv::art {

struct Colour {
  float r = 0, g = 0, b = 0;
};

inline Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Colour operator*(Colour a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Colour Mix(Colour a, Colour b, float t) { return a * (1 - t) + b * t; }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float SmoothStep(float a, float b, float v) {
  float t = Clamp01((v - a) / (b - a));
  return t * t * (3 - 2 * t);
}

class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height),
                                  pinned_(size_t(width) * height, -1) {}
  int width() const { return width_; }
  int height() const { return height_; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  Colour& at(int x, int y) { return pixels_[size_t(y) * width_ + x]; }
  Colour at(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }
  // Adds light (glows, stars on a nebula).
  void Add(int x, int y, Colour c) {
    if (Inside(x, y)) at(x, y) = at(x, y) + c;
  }
  // Covers with `c` by `alpha` (0 to 1).
  void Blend(int x, int y, Colour c, float alpha) {
    if (Inside(x, y)) at(x, y) = Mix(at(x, y), c, Clamp01(alpha));
  }
  void Pin(int x, int y, int index) {
    if (Inside(x, y)) pinned_[size_t(y) * width_ + x] = index;
  }
  void Unpin(int x, int y) {
    if (Inside(x, y)) pinned_[size_t(y) * width_ + x] = -1;
  }
  int pinned(int x, int y) const { return pinned_[size_t(y) * width_ + x]; }

 private:
  int width_, height_;
  std::vector<Colour> pixels_;
  std::vector<int> pinned_;
};

}  // namespace orv::art
