// The tone queue on the machine's clock, and the speaker's copy of it.

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/sound/sound.h"

namespace orv {

namespace {

constexpr int64_t kTimerClock = 1193180;
constexpr int64_t kTimerPeriodsPerTick = 2048;

}  // namespace

Nanos QueueTicksToNanos(int64_t ticks) {
  // Adding half the divisor first rounds to the nearest: 1 tick is about 1716421.66 nanoseconds
  // and comes out as 1716422.
  return (ticks * kTimerPeriodsPerTick * kSecond + kTimerClock / 2) / kTimerClock;
}

// ---- The speaker's feed ----

void SpeakerFeed::Push(double frequency, int ticks) {
  {
    std::lock_guard lock(mutex_);
    items_.push_back({frequency, ticks});
    while (items_.size() > kLimit) {
      items_.pop_front();
      // The progress belonged to the item just dropped; the new first one plays from its
      // beginning.
      position_ = 0;
    }
  }
  pushed_.notify_one();
}

void SpeakerFeed::Clear() {
  std::lock_guard lock(mutex_);
  items_.clear();
  position_ = 0;
  cleared_ = true;
}

bool SpeakerFeed::Forward(std::vector<double>& entries) {
  std::lock_guard lock(mutex_);
  for (const Item& item : items_) {
    entries.push_back(item.frequency);
    entries.push_back(item.ticks);
  }
  items_.clear();
  position_ = 0;
  return std::exchange(cleared_, false);
}

size_t SpeakerFeed::size() {
  std::lock_guard lock(mutex_);
  return items_.size();
}

void SpeakerFeed::WaitForEntries() {
  std::unique_lock lock(mutex_);
  pushed_.wait(lock, [this] { return waits_stopped_ || !items_.empty(); });
}

bool SpeakerFeed::WaitForEntries(Nanos longest) {
  std::unique_lock lock(mutex_);
  pushed_.wait_for(lock, std::chrono::nanoseconds(longest), [this] { return waits_stopped_ || !items_.empty(); });
  return !items_.empty();
}

void SpeakerFeed::StopWaits() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so that no waiter can find it false and then go to sleep just after the
    // notice below.
    waits_stopped_ = true;
  }
  pushed_.notify_all();
}

int SpeakerFeed::Take(int sample_rate, int max_samples, double& frequency) {
  std::lock_guard lock(mutex_);
  if (sample_rate != sample_rate_) {
    sample_rate_ = sample_rate;
    // The old position was counted in units of the old rate, so the first entry starts over at the
    // new one.
    position_ = 0;
  }
  frequency = 0;
  if (items_.empty() || max_samples <= 0) return std::max(max_samples, 0);

  // One sample is kTimerClock / sample_rate timer periods; counted in
  // periods times the sample rate, a sample is kTimerClock units.
  const Item& item = items_.front();
  const int64_t length = item.ticks * kTimerPeriodsPerTick * sample_rate;
  // Rounded up, so an entry's last sample may reach past its end. One tick at 44100 is 90316800
  // units, about 75.7 samples: 76 are returned, and the 364880 units of overshoot go to the next
  // entry.
  const int64_t left = (length - position_ + kTimerClock - 1) / kTimerClock;
  const int samples = static_cast<int>(std::min<int64_t>(left, max_samples));
  frequency = item.frequency;
  position_ += samples * kTimerClock;
  if (position_ >= length) {
    // The overshoot carries into the next entry, so no time is lost.
    position_ -= length;
    items_.pop_front();
    // With no entry to carry into, the overshoot is dropped; one queued later plays from its
    // beginning.
    if (items_.empty()) position_ = 0;
  }
  return samples;
}

// ---- The queue on the machine's clock ----

void SoundQueue::Retire(Nanos now) {
  while (!entries_.empty() && entries_.front().end <= now) entries_.pop_front();
}

bool SoundQueue::Full(Nanos now) { return Unfinished(now) >= kCapacity; }

int SoundQueue::Unfinished(Nanos now) {
  Retire(now);
  return static_cast<int>(entries_.size());
}

Nanos SoundQueue::AllFinished(Nanos now) {
  Retire(now);
  return entries_.empty() ? now : entries_.back().end;
}

Nanos SoundQueue::PlayedOut(Nanos now) {
  Retire(now);
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->kind == SoundKind::Gap) continue;
    Nanos almost_done = it->end - QueueTicksToNanos(2);
    // An entry shorter than 2 ticks has almost_done before its start, so the start decides; now
    // keeps the answer from lying in the past.
    return std::max({now, it->start, almost_done});
  }
  return now;
}

const SoundEntry& SoundQueue::Add(SoundKind kind, double frequency, int ticks, Nanos now) {
  Retire(now);
  SoundEntry e;
  e.kind = kind;
  e.frequency = frequency;
  e.ticks = ticks;
  // Retire has taken out what ended by now, so the last end here lies ahead; without that, a start
  // after a silence would fall in the past.
  e.start = entries_.empty() ? now : entries_.back().end;
  e.end = e.start + QueueTicksToNanos(ticks);
  entries_.push_back(e);
  if (keep_history_) history_.push_back(e);
  if (feed_ && !quiet_) feed_->Push(frequency, ticks);
  return entries_.back();
}

void SoundQueue::Clear(Nanos now) {
  entries_.clear();
  if (feed_) feed_->Clear();
  while (!history_.empty() && history_.back().start >= now) history_.pop_back();
  // Entries follow one another without overlap, so after the loop only the last one kept can still
  // run past now.
  if (!history_.empty() && history_.back().end > now) history_.back().end = now;
}

std::shared_ptr<SpeakerFeed> SoundQueue::ConnectSpeaker() {
  if (!feed_) feed_ = std::make_shared<SpeakerFeed>();
  return feed_;
}

void SoundQueue::QuietSpeaker(bool quiet) {
  if (quiet && !quiet_ && feed_) feed_->Clear();
  quiet_ = quiet;
}

}  // namespace orv
