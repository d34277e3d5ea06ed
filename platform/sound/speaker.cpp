// Synthesis of the speaker's square wave: band-limited wavetables, a
// short fade at tone edges and the speaker-like filter.

#include "platform/sound/speaker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/sound/sound.h"

namespace orv {

namespace {

// The loudest level: the square's amplitude at volume 100.
constexpr double kLoudestLevel = 0.4;

constexpr int kTableSize = 2048;
// Table j holds the odd harmonics up to 2^(j+1) - 1 (511 for the last),
// enough for the lowest tone of 37 Hz at any usual sample rate.
constexpr int kTables = 9;
// Harmonics above this are dropped even where the sample rate would allow
// them: the low-pass removes them anyway.
constexpr double kHighestHarmonic = 16000;
constexpr double kFadeSeconds = 0.001;
constexpr double kHighPassHz = 120;
constexpr double kLowPassHz = 4000;
// At rest when every filter state is below this: -120 dB of full scale,
// a thirtieth of the smallest step of a 16-bit sample. The filters' tail
// gets there about 15 ms after a tone.
constexpr double kRestLevel = 1e-6;

using Table = std::array<float, kTableSize + 1>;  // the last repeats the first

constexpr int LastHarmonic(int table) { return (2 << table) - 1; }

// One period of a square wave of amplitude 1 built from its odd harmonics
// up to `last`, each softened by a Lanczos factor so that the edges ring
// only a little.
Table BuildTable(int last, const std::array<double, kTableSize>& sine) {
  Table table{};
  const double span = last + 2;
  for (int k = 1; k <= last; k += 2) {
    double x = std::numbers::pi * k / span;
    double weight = 4 / std::numbers::pi / k * std::sin(x) / x;
    for (int n = 0; n < kTableSize; ++n)
      table[n] += static_cast<float>(weight * sine[(static_cast<int64_t>(k) * n) % kTableSize]);
  }
  table[kTableSize] = table[0];
  return table;
}

const std::array<Table, kTables>& SquareTables() {
  static const std::array<Table, kTables> tables = [] {
    std::array<double, kTableSize> sine;
    for (int n = 0; n < kTableSize; ++n) sine[n] = std::sin(2 * std::numbers::pi * n / kTableSize);
    std::array<Table, kTables> built;
    for (int j = 0; j < kTables; ++j) built[j] = BuildTable(LastHarmonic(j), sine);
    return built;
  }();
  return tables;
}

}  // namespace

double SpeakerLevel(int volume_percent) {
  return kLoudestLevel * std::clamp(volume_percent, 0, 100) / 100.0;
}

Speaker::Speaker(int sample_rate, double level)
    : sample_rate_(sample_rate),
      level_(level),
      fade_step_(1.0 / std::max(1.0, kFadeSeconds * sample_rate)),
      harmonic_limit_(std::min(0.45 * sample_rate, kHighestHarmonic)) {
  SquareTables();  // built here rather than on the audio thread

  const double dt = 1.0 / sample_rate;
  const double rc = 1.0 / (2 * std::numbers::pi * kHighPassHz);
  hp_coefficient_ = rc / (rc + dt);

  const double w0 = 2 * std::numbers::pi * std::min(kLowPassHz, 0.4 * sample_rate) / sample_rate;
  const double alpha = std::sin(w0) / std::sqrt(2.0);  // Q = 1 / sqrt(2)
  const double a0 = 1 + alpha;
  b0_ = (1 - std::cos(w0)) / 2 / a0;
  b1_ = (1 - std::cos(w0)) / a0;
  b2_ = b0_;
  a1_ = -2 * std::cos(w0) / a0;
  a2_ = (1 - alpha) / a0;
}

void Speaker::SetTone(double frequency) {
  // The richest table whose last harmonic stays below the limit; a tone
  // whose fundamental is already above it cannot be heard.
  int table = -1;
  if (frequency > 0) {
    double harmonics = harmonic_limit_ / frequency;
    while (table + 1 < kTables && LastHarmonic(table + 1) <= harmonics) ++table;
  }
  if (table < 0) {
    target_gain_ = 0;  // the last tone fades out
    return;
  }
  table_ = SquareTables()[table].data();
  increment_ = frequency / sample_rate_;
  target_gain_ = 1;
}

float Speaker::Filter(double x) {
  hp_out_ = hp_coefficient_ * (hp_out_ + x - hp_in_);
  hp_in_ = x;
  double y = b0_ * hp_out_ + b1_ * lp_x1_ + b2_ * lp_x2_ - a1_ * lp_y1_ - a2_ * lp_y2_;
  lp_x2_ = lp_x1_;
  lp_x1_ = hp_out_;
  lp_y2_ = lp_y1_;
  lp_y1_ = y;
  return static_cast<float>(y);
}

void Speaker::Render(float* out, int count, double frequency) {
  SetTone(frequency);
  for (int i = 0; i < count; ++i) {
    gain_ += std::clamp(target_gain_ - gain_, -fade_step_, fade_step_);
    double x = 0;
    if (gain_ > 0 && table_) {
      double position = phase_ * kTableSize;
      int index = static_cast<int>(position);
      double fraction = position - index;
      x = table_[index] + fraction * (table_[index + 1] - table_[index]);
      x *= gain_ * level_;
      phase_ += increment_;
      if (phase_ >= 1) phase_ -= 1;
    }
    out[i] = Filter(x);
  }
  // Long silences would decay the filters into denormal numbers, which
  // are slow on many processors.
  for (double* state : {&hp_in_, &hp_out_, &lp_x1_, &lp_x2_, &lp_y1_, &lp_y2_})
    if (std::abs(*state) < 1e-20) *state = 0;
}

bool Speaker::AtRest() const {
  if (gain_ > 0 || target_gain_ > 0) return false;
  for (double state : {hp_in_, hp_out_, lp_x1_, lp_x2_, lp_y1_, lp_y2_})
    if (std::abs(state) >= kRestLevel) return false;
  return true;
}

void Speaker::PlayOrRest(SpeakerFeed& feed, float* out, int count) {
  if (AtRest()) feed.WaitForEntries();
  Play(feed, out, count);
}

void Speaker::Play(SpeakerFeed& feed, float* out, int count) {
  while (count > 0) {
    double frequency = 0;
    int samples = feed.Take(sample_rate_, count, frequency);
    Render(out, samples, frequency);
    out += samples;
    count -= samples;
  }
}

}  // namespace orv
