#pragma once
// The PC speaker's sound for today's audio devices: a square wave at each
// tone's frequency, phase-continuous from tone to tone and band-limited
// (each octave of frequencies has a wavetable holding only the harmonics
// that stay well below the sample rate's limit, so high notes do not alias
// into a whistle). Tones fade in and out over a millisecond, so their
// edges do not click, and a gentle speaker-like filter (high-pass near
// 120 Hz, low-pass near 4 kHz) rounds the sound off. Once a tone and the
// filters' tail have died away the speaker is at rest, and an audio device
// may stop until the next entry comes.
//
// Host-free: both hosts and the WAV renderer use it.

#include <cstdint>

namespace orv {

class SpeakerFeed;

// The square's amplitude for a volume in percent of the loudest level;
// the default of 50 is a comfortable level well below full scale.
constexpr int kDefaultVolume = 50;
double SpeakerLevel(int volume_percent);

class Speaker {
 public:
  // `level`: the square's amplitude, 1 being full scale.
  Speaker(int sample_rate, double level);

  int sample_rate() const { return sample_rate_; }

  // Renders `count` samples of a square wave at `frequency` Hz (0, or a
  // tone too high to hear: silence), carrying phase, fade and filters on
  // from the previous call.
  void Render(float* out, int count, double frequency);

  // Renders `count` samples of what the feed has queued, taking its
  // entries as they are played.
  void Play(SpeakerFeed& feed, float* out, int count);

  // As Play, for an audio device's callback: while the speaker is at rest
  // and nothing is queued, it first sleeps until an entry is queued (or the
  // feed's waits are stopped), so a silent device costs nothing. The entry
  // that wakes it starts at out[0].
  void PlayOrRest(SpeakerFeed& feed, float* out, int count);

  // No tone sounds or fades, and what is left in the filters is far below
  // the smallest step of a 16-bit sample: stopping here, and going on
  // later, cannot be heard.
  bool AtRest() const;

 private:
  void SetTone(double frequency);
  float Filter(double x);

  int sample_rate_;
  double level_;
  double fade_step_;     // gain change per sample
  double harmonic_limit_;

  // The tone that sounds, or fades out.
  const float* table_ = nullptr;
  double increment_ = 0;  // cycles per sample
  double phase_ = 0;      // 0 <= phase < 1
  double gain_ = 0;
  double target_gain_ = 0;

  // High-pass (one pole) and low-pass (second-order Butterworth).
  double hp_coefficient_;
  double hp_in_ = 0, hp_out_ = 0;
  double b0_, b1_, b2_, a1_, a2_;
  double lp_x1_ = 0, lp_x2_ = 0, lp_y1_ = 0, lp_y2_ = 0;
};

}  // namespace orv
