// Rendering the record of played entries, and writing WAV files.

#include "tests/support/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace orv {

namespace {

// Sound entries become float samples, and these become 16-bit little-endian mono. Rendering walks
// the entries in the order given with one speaker, so its state carries over from tones to gaps
// and into the closing silence. Writing is a separate step that takes any samples, and the last
// function chains the two.
constexpr int kTailMilliseconds = 30;

void PutLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::vector<float> RenderSound(const std::vector<SoundEntry>& entries, int sample_rate,
                               double level) {
  std::vector<float> samples;
  if (entries.empty()) return samples;
  const Nanos origin = entries.front().start;
  // Positions are counted from the first entry's start, not summed from lengths, so rounding
  // errors don't build up: half a second at 48000 gives 24000.
  auto sample_at = [&](Nanos t) {
    return static_cast<size_t>(std::llround(static_cast<double>(t - origin) * sample_rate / kSecond));
  };
  Speaker speaker(sample_rate, level);
  auto render_until = [&](size_t end, double frequency) {
    // An end already reached adds nothing, so a gapless or overlapping entry never rewrites
    // samples.
    if (end <= samples.size()) return;
    size_t from = samples.size();
    samples.resize(end);
    speaker.Render(samples.data() + from, static_cast<int>(end - from), frequency);
  };
  for (const SoundEntry& e : entries) {
    render_until(sample_at(e.start), 0);
    render_until(sample_at(e.end), e.frequency);
  }
  // At 48000 the tail is 48000 * 30 / 1000 = 1440 samples.
  render_until(samples.size() + static_cast<size_t>(sample_rate) * kTailMilliseconds / 1000, 0);
  return samples;
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, int sample_rate) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36.
  PutLittleEndian(out, 36 + data_bytes, 4);
  out.write("WAVEfmt ", 8);
  PutLittleEndian(out, 16, 4);               // size of the format chunk
  PutLittleEndian(out, 1, 2);                // PCM
  PutLittleEndian(out, 1, 2);                // mono
  PutLittleEndian(out, sample_rate, 4);
  PutLittleEndian(out, sample_rate * 2, 4);  // bytes a second
  PutLittleEndian(out, 2, 2);                // bytes a frame
  PutLittleEndian(out, 16, 2);               // bits a sample
  out.write("data", 4);
  PutLittleEndian(out, data_bytes, 4);
  for (float s : samples) {
    // Clamping first keeps the result within -32767 to 32767, so the cast to 16 bits can't wrap.
    long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    PutLittleEndian(out, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xFFFF, 2);
  }
  // Flushing here brings a failure of the buffered writes into the result.
  return static_cast<bool>(out.flush());
}

bool RenderSoundToWav(const std::string& path, const std::vector<SoundEntry>& entries,
                      int sample_rate) {
  return WriteWav(path, RenderSound(entries, sample_rate), sample_rate);
}

}  // namespace orv
