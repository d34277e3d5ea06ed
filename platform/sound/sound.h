#pragma once
// The PC speaker's tone queue and the music state of music strings.
//
// The queue's progress is a function of the machine's clock: every entry
// gets its start time on that clock when it is queued (right after the
// previous entry, or at once when nothing is playing), and it has finished
// once the clock has passed its end. So the machine's waits for the queue
// are the same on the virtual clock of the tests as on a player's desktop.
//
// The speaker on the host's audio thread plays the same entries through a
// SpeakerFeed of its own, back to back, each for its exact duration.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/time.h"

namespace orv {

// The timer chip's clock divided by 2048: the queue's unit of duration.
constexpr double kQueueTickHz = kTimerClockHz / 2048.0;

// The machine time that `ticks` queue ticks last, to the nearest nanosecond.
Nanos QueueTicksToNanos(int64_t ticks);

enum class SoundKind {
  Tone,  // a note of a music string, or a PlayTone
  Gap,   // the silence after a note's tone
  Rest,  // a rest of a music string
  Bell,  // the console bell of Beep
};

struct SoundEntry {
  SoundKind kind = SoundKind::Tone;
  double frequency = 0;  // Hz; 0 for gaps and rests
  int ticks = 0;         // queue ticks
  Nanos start = 0;       // on the machine's clock
  Nanos end = 0;         // start plus its ticks, earlier when StopSound cut it
};

// The speaker's copy of the queue, shared between the machine's thread
// (which feeds it) and the audio thread (which plays it); every member
// locks. It belongs to both sides, so that it outlives whichever of the
// machine and the audio device goes first.
class SpeakerFeed {
 public:
  void Push(double frequency, int ticks);
  // Silences the speaker at once: everything queued or sounding is dropped.
  void Clear();
  // The next run of samples at `sample_rate`: sets `frequency` to what
  // sounds (0: silence) and returns how many samples, at most `max_samples`.
  // With nothing queued, the whole request is silence.
  int Take(int sample_rate, int max_samples, double& frequency);
  size_t size();

  // For an audio thread whose speaker is at rest: sleeps until an entry is
  // queued (Push wakes it) or StopWaits is called; at once when entries
  // are queued already.
  void WaitForEntries();
  // The same for at most `longest`: true when entries are queued.
  bool WaitForEntries(Nanos longest);
  // Ends the waits, now and from then on: the audio device is closing.
  void StopWaits();

  // For a speaker that keeps its own copy of the queue elsewhere (the
  // page's audio thread, which is sent the entries): moves every entry
  // queued since the last call to the end of `entries`, as its frequency
  // and its ticks, and says whether the feed was cleared meanwhile, before
  // them (what that speaker holds is to be dropped first).
  bool Forward(std::vector<double>& entries);

 private:
  // A feed that grows past this has a speaker that does not keep up (a
  // stalled device): the oldest entries are dropped.
  static constexpr size_t kLimit = 256;
  struct Item {
    double frequency;
    int ticks;
  };
  std::mutex mutex_;
  std::condition_variable pushed_;
  bool waits_stopped_ = false;
  bool cleared_ = false;  // since the last Forward
  std::deque<Item> items_;
  // Progress into the first item, in timer periods times the sample rate,
  // so that durations stay exact at any sample rate.
  int64_t position_ = 0;
  int sample_rate_ = 0;
};

class SoundQueue {
 public:
  // Entries that have not finished, the sounding one included.
  static constexpr int kCapacity = 38;

  // ---- The machine's side; `now` is the machine's clock ----
  bool Full(Nanos now);
  int Unfinished(Nanos now);
  // When the oldest unfinished entry ends (the queue is not empty).
  Nanos NextFinish() const { return entries_.front().end; }
  // When every entry has finished (now, when the queue is empty).
  Nanos AllFinished(Nanos now);
  // When foreground music counts as played out: no tone or rest left to
  // start, and the last one has fewer than 2 ticks to run (its gap may
  // still sound).
  Nanos PlayedOut(Nanos now);
  // Queues an entry behind the others; the caller has made room.
  const SoundEntry& Add(SoundKind kind, double frequency, int ticks, Nanos now);
  // Empties the queue and silences the speaker at once.
  void Clear(Nanos now);

  // ---- The record of what was played (for tests and WAV files) ----
  // Off by default, so that a long session keeps no growing record.
  void KeepHistory(bool keep) { keep_history_ = keep; }
  // Every entry queued while the record was on, in order, with its start
  // and end; StopSound drops the entries that had not begun and cuts the
  // sounding one short.
  const std::vector<SoundEntry>& History() const { return history_; }

  // ---- The host's speaker ----
  // The feed that the speaker plays from; from now on every entry queued
  // goes to it too.
  std::shared_ptr<SpeakerFeed> ConnectSpeaker();
  // While quiet, the speaker is silent: what it was playing is dropped at
  // once and nothing queued meanwhile reaches it (a replay watched faster
  // than it was played, or paused). The queue itself goes on as ever.
  void QuietSpeaker(bool quiet);

 private:
  void Retire(Nanos now);

  std::deque<SoundEntry> entries_;  // unfinished ones, oldest first
  bool keep_history_ = false;
  std::vector<SoundEntry> history_;
  std::shared_ptr<SpeakerFeed> feed_;
  bool quiet_ = false;
};

// Tempo, default length, octave, articulation and mode of music strings.
struct MusicState {
  int tempo = 120;
  int length = 4;
  int octave = 4;
  enum class Articulation { Normal, Legato, Staccato } articulation = Articulation::Normal;
  bool background = false;
};

}  // namespace orv
