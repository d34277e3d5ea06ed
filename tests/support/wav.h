#pragma once
// The speaker's output as sample data and WAV files, rendered from the
// queue's record of played entries (for the tests).

#include <string>
#include <vector>

#include "platform/sound/sound.h"
#include "platform/sound/speaker.h"

namespace orv {

constexpr int kWavSampleRate = 48000;

// The entries on the machine's timeline, silence where nothing was
// queued: from the first entry's start to a little after the last one's
// end, so that the filter's tail is heard.
std::vector<float> RenderSound(const std::vector<SoundEntry>& entries,
                               int sample_rate = kWavSampleRate,
                               double level = SpeakerLevel(kDefaultVolume));

// A mono 16-bit PCM WAV file; false when it cannot be written.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int sample_rate);

// Both in one: renders the entries and writes them as a WAV file.
bool RenderSoundToWav(const std::string& path, const std::vector<SoundEntry>& entries,
                      int sample_rate = kWavSampleRate);

}  // namespace orv
