// A painted picture reduced to palette indices by an ordered dither of two colours.

#include "tools/artgen/quantize.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/assetmaker/game_palette.h"

namespace orv::art {

namespace {

constexpr int kCandidates = 6;
constexpr int kSteps = 16;  // mixing ratios in sixteenths, one per dither level

// The 4 x 4 ordered-dither thresholds, 0 to 15.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// A distance that weighs green most and blue least, as the eye does.
float Distance(Colour a, Colour b) {
  float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

struct Choice {
  int first, second, ratio;  // pixel = second where threshold < ratio, else first
};

Choice BestMix(Colour target, const std::vector<int>& allowed, const std::array<Colour, 256>& pal) {
  std::array<std::pair<float, int>, kCandidates> near;
  near.fill({1e30f, 0});
  for (int i : allowed) {
    float d = Distance(target, pal[i]);
    if (d < near.back().first) {
      near.back() = {d, i};
      std::sort(near.begin(), near.end());
    }
  }
  Choice best{near[0].second, near[0].second, 0};
  float best_error = near[0].first;
  for (int a = 0; a < kCandidates; ++a) {
    for (int b = a + 1; b < kCandidates; ++b) {
      Colour ca = pal[near[a].second], cb = pal[near[b].second];
      // Mixing far-apart colours shows as noise: make it cost something.
      float spread = Distance(ca, cb);
      for (int k = 1; k < kSteps; ++k) {
        float t = float(k) / kSteps;
        float error = Distance(target, Mix(ca, cb, t)) + 0.06f * spread * (0.5f + std::abs(t - 0.5f));
        if (error < best_error) {
          best_error = error;
          best = {near[a].second, near[b].second, k};
        }
      }
    }
  }
  return best;
}

}  // namespace

std::vector<int> EntriesBelow(int end) {
  std::vector<int> v;
  for (int i = 0; i < end; ++i) v.push_back(i);
  return v;
}

assets::IndexedImage Quantize(const Canvas& canvas, const std::vector<int>& allowed_in) {
  const std::vector<int> allowed = allowed_in.empty() ? EntriesBelow(256) : allowed_in;
  std::array<Colour, 256> pal;
  for (int i = 0; i < 256; ++i) {
    auto c = assets::GamePalette6()[i];
    pal[i] = {float(c.r), float(c.g), float(c.b)};
  }
  assets::IndexedImage out(canvas.width(), canvas.height());
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      if (canvas.pinned(x, y) >= 0) {
        out.at(x, y) = uint8_t(canvas.pinned(x, y));
        continue;
      }
      Colour c = canvas.at(x, y);
      c = {std::clamp(c.r, 0.f, 63.f), std::clamp(c.g, 0.f, 63.f), std::clamp(c.b, 0.f, 63.f)};
      Choice mix = BestMix(c, allowed, pal);
      out.at(x, y) = uint8_t(kBayer[y % 4][x % 4] < mix.ratio ? mix.second : mix.first);
    }
  }
  return out;
}

}  // namespace orv::art
