// The machine's sound operations: music strings, tones and the bell, all
// fed into the one tone queue that the speaker plays.

#include <cmath>

#include "platform/machine/machine.h"
#include "platform/sound/music.h"

namespace orv {

namespace {

// The console bell: about 896 Hz for about half a second.
constexpr double kBellFrequency = 896;
const int kBellTicks = static_cast<int>(std::lround(0.5 * kQueueTickHz));

// A clock tick of PlayTone is 65536 timer periods: 32 queue ticks.
constexpr double kQueueTicksPerClockTick = 65536.0 / 2048.0;
constexpr int kLongestEntry = 65535;

}  // namespace

void Machine::PlayMusic(const std::string& music) {
  Step();
  ReadMusic(music, music_, [this](const MusicNote& note) {
    for (const QueuedPart& part : NoteParts(note, music_))
      QueueSound(part.kind, part.frequency, part.ticks);
  });
  WaitForForeground();
}

void Machine::PlayTone(double frequency, double duration_ticks) {
  Step();
  if (!(frequency >= 37 && frequency <= 32767)) Fail(kIllegalFunctionCall);
  if (!(duration_ticks >= 0 && duration_ticks <= 65535)) Fail(kIllegalFunctionCall);
  if (duration_ticks == 0) {
    StopSound();
    return;
  }
  int64_t ticks = std::max<int64_t>(1, std::llround(duration_ticks * kQueueTicksPerClockTick));
  // A tone longer than one entry can hold goes in as several.
  while (ticks > 0) {
    int part = static_cast<int>(std::min<int64_t>(ticks, kLongestEntry));
    QueueSound(SoundKind::Tone, frequency, part);
    ticks -= part;
  }
  WaitForForeground();
}

void Machine::Beep() {
  Step();
  WaitForSound(sound_.AllFinished(clock_));
  QueueSound(SoundKind::Bell, kBellFrequency, kBellTicks);
  WaitForSound(sound_.AllFinished(clock_));
}

void Machine::StopSound() { sound_.Clear(clock_); }

void Machine::QueueSound(SoundKind kind, double frequency, int ticks) {
  while (sound_.Full(clock_)) WaitForSound(sound_.NextFinish());
  sound_.Add(kind, frequency, ticks, clock_);
}

void Machine::WaitForSound(Nanos until) {
  // Keys pressed meanwhile are taken in, but their handlers run only at
  // the next step boundary.
  while (clock_ < until)
    if (Idle(until, WaitReason::Sound)) TakeInput(true);
}

void Machine::WaitForForeground() {
  if (!music_.background) WaitForSound(sound_.PlayedOut(clock_));
}

}  // namespace orv
