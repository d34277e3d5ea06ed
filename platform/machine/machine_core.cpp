// The machine's heart: step boundaries, key event delivery, the clock,
// pacing and idling, random numbers and the end.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/machine/machine.h"

namespace orv {

namespace {

// The clock may fall this far behind the host before it jumps forward.
constexpr Nanos kMaxLag = 100 * kMillisecond;
// Emulated time may run this far ahead of the host before the machine waits:
// a frame, the finest step at which anything is shown. A wipe then sleeps
// about as often as it presents, not every couple of milliseconds.
constexpr Nanos kPaceSlack = kFrame;
// Polls in a row (clock reads within one tick, empty keyboard reads, end of
// file tests), with nothing else done in between, before the machine
// sleeps. A pass of the game loop reads the clock four to six times.
constexpr int kIdlePolls = 32;
// Empty keyboard reads in a row, in a loop that reads nothing else, before
// the machine sleeps until input: nothing but input can change them.
constexpr int kIdleKeyReads = 2;

}  // namespace

Machine::Machine(Host& host, Journal* journal)
    : host_(host),
      journal_(journal ? *journal : plain_journal_),
      files_(journal_.files()),
      poll_interval_(host.PollInterval()) {
  time_of_day_at_start_ = host_.TimeOfDayAtStart();
  clock_ = host_.Now();
  journal_.Start(time_of_day_at_start_, clock_);
  host_.AttachSound(sound_);
}

Machine::~Machine() = default;

// ---- Step boundaries and key events ----

void Machine::Step(Operation op) {
  ++boundaries_;
  if (op == Operation::Other) {
    // The program does something: whatever it polled so far has changed.
    quiet_polls_ = 0;
    polling_ = {};
  }

  std::optional<Nanos> jump;
  const Nanos now = host_.Now();
  if (now - clock_ > kMaxLag) jump = now;  // the machine fell behind
  if ((jump = journal_.Step(boundaries_, clock_, jump))) clock_ = *jump;

  TakeInput(now >= next_host_poll_);
  if (in_error_trap_) return;
  keyboard_.QueueMarkedSlots();
  if (int slot = keyboard_.TakeEvent()) RunHandler(slot);
}

// The host is asked at most once every PollInterval of its time. The
// journal counts an intake at every boundary all the same, so a recording
// names the boundary at which its keys were taken, however often the host
// that recorded it was asked.
void Machine::TakeInput(bool ask_host) {
  events_.clear();
  if (ask_host) {
    host_.Poll(events_);
    next_host_poll_ = host_.Now() + poll_interval_;
  }
  journal_.Intake(++intakes_, clock_, events_);
  for (const HostEvent& e : events_) {
    switch (e.kind) {
      case HostEvent::Kind::KeyDown:
        keyboard_.Update(clock_);
        keyboard_.Press(e.scan, e.extended,
                        e.has_character ? std::optional<uint8_t>(e.character) : std::nullopt,
                        clock_);
        break;
      case HostEvent::Kind::KeyUp:
        keyboard_.Release(e.scan, e.extended);
        break;
      case HostEvent::Kind::ReleaseAll:
        keyboard_.ReleaseAll();
        break;
      case HostEvent::Kind::Quit:
        journal_.End(JournalEnd::Quit, boundaries_);
        throw HostQuit{};
    }
  }
  keyboard_.Update(clock_);
}

void Machine::RunHandler(int slot) {
  // The handler is a routine of its own between two steps of a loop: what
  // that loop polls is kept for it.
  const Polling interrupted = polling_;
  polling_ = {};
  keyboard_.BeginHandler(slot);
  try {
    keyboard_.Handler(slot)();
  } catch (...) {
    keyboard_.EndHandler(slot);
    throw;
  }
  keyboard_.EndHandler(slot);
  polling_ = interrupted;
}

// ---- Time ----

void Machine::Spend(Nanos cost) {
  if (cost <= 0) return;
  clock_ += cost;
  if (clock_ - host_.Now() > kPaceSlack) Idle(clock_, WaitReason::Pace);
}

void Machine::PresentIfDue(Nanos now) {
  if (display_.dirty() && now - last_present_ >= kFrame) {
    host_.Present(display_);
    display_.ClearDirty();
    last_present_ = now;
  }
}

bool Machine::Idle(Nanos until, WaitReason reason) {
  if (reason == WaitReason::Pace) return WaitOnHost(until, reason);
  const uint64_t idle = ++idles_;
  if (journal_.Replaying()) return ReplayIdle(idle, until, reason);
  const bool input = WaitOnHost(until, reason);
  if (input) journal_.IdleEnded(idle, clock_);
  return input;
}

bool Machine::WaitOnHost(Nanos until, WaitReason reason) {
  const bool stop_on_input = reason != WaitReason::Pace;
  for (;;) {
    Nanos now = host_.Now();
    PresentIfDue(now);
    if (now >= until) {
      clock_ = std::max(clock_, until);
      return false;
    }
    Nanos repeat = keyboard_.NextRepeat();
    if (stop_on_input && repeat <= std::max(now, clock_)) {
      clock_ = std::max(clock_, repeat);  // a held key repeats now
      return true;
    }
    Nanos wake = until;
    if (stop_on_input) wake = std::min(wake, repeat);
    if (display_.dirty()) wake = std::min(wake, last_present_ + kFrame);
    if (host_.Wait(wake, reason) && stop_on_input) {
      clock_ = std::max(clock_, host_.Now());
      return true;
    }
  }
}

// In a replay a wait ends by input exactly where the recording says, at
// the recorded clock, and otherwise at its deadline. It lasts as long on
// the host (in a window: in real time), showing the screen meanwhile.
bool Machine::ReplayIdle(uint64_t idle, Nanos until, WaitReason reason) {
  const std::optional<Nanos> input = journal_.ReplayedIdle(idle, clock_, until);
  const Nanos end = input.value_or(until);
  for (Nanos now = host_.Now(); now < end; now = host_.Now()) {
    PresentIfDue(now);
    host_.Wait(display_.dirty() ? std::min(end, last_present_ + kFrame) : end, reason);
  }
  PresentIfDue(host_.Now());
  clock_ = std::max(clock_, end);
  return input.has_value();
}

namespace {

// The clock tick that has begun by machine time t.
int64_t TickAt(double time_of_day_at_start, Nanos t) {
  double seconds = time_of_day_at_start + static_cast<double>(t) / kSecond;
  return static_cast<int64_t>(std::floor(seconds / kClockTickSeconds));
}

// The clock's reading during a tick: the time of day at which the tick
// begins, in hours, minutes, seconds and hundredths (truncated), as
// seconds. The hours go on past 23, so that the clock does not fall back
// at midnight.
float ClockReading(int64_t tick) {
  // The tick's start in hundredths, exactly: tick * 65536 / 1193180 s.
  const int64_t hundredths = tick * 6553600 / 1193180;
  const int64_t hours = hundredths / 360000;
  const int64_t minutes = hundredths / 6000 % 60;
  const int64_t seconds = hundredths / 100 % 60;
  const double reading = static_cast<double>(hours) * 3600 + static_cast<double>(minutes) * 60 +
                         static_cast<double>(seconds) +
                         static_cast<double>(hundredths % 100) / 100;
  return static_cast<float>(reading);
}

}  // namespace

int64_t Machine::CurrentTick() const { return TickAt(time_of_day_at_start_, clock_); }

Nanos Machine::TickStart(int64_t tick) const {
  double seconds = static_cast<double>(tick) * kClockTickSeconds - time_of_day_at_start_;
  Nanos start = static_cast<Nanos>(std::ceil(seconds * kSecond));
  // Rounding can leave the computed start a few nanoseconds before the
  // tick as CurrentTick counts it; a clock moved there would stay in the
  // old tick and a program polling Timer would never see the next one.
  while (TickAt(time_of_day_at_start_, start) < tick) ++start;
  return start;
}

// Polls that find nothing new are counted; past the limit the machine
// sleeps until what is polled can change: a loop that reads the clock
// until the next tick, any other until input. Every such wait also ends at
// a key or a key's repeat, and shows the screen when a frame is due. A loop
// that polls the keyboard waits for a key, whatever else it polls.
void Machine::QuietPoll() {
  const bool keys_only = polling_.keys && !polling_.clock;
  if (++quiet_polls_ < (keys_only ? kIdleKeyReads : kIdlePolls)) return;
  quiet_polls_ = 0;
  const Nanos until = polling_.clock ? std::max(clock_, TickStart(CurrentTick() + 1)) : kForever;
  const WaitReason reason = polling_.clock && !polling_.keys ? WaitReason::Tick : WaitReason::Key;
  if (Idle(until, reason)) TakeInput(true);
}

float Machine::Timer() {
  Step(Operation::Poll);
  polling_.clock = true;
  if (CurrentTick() == last_tick_read_) QuietPoll();
  if (int64_t tick = CurrentTick(); tick != last_tick_read_) {
    last_tick_read_ = tick;
    quiet_polls_ = 0;  // a new tick is news
  }
  return ClockReading(last_tick_read_);
}

float Machine::TimerReading() const { return ClockReading(CurrentTick()); }

// ---- Random numbers ----

float Machine::Random() {
  Step();
  random_state_ = (16598013u * random_state_ + 12820163u) & 0xFFFFFFu;
  return static_cast<float>(random_state_) / 16777216.0f;
}

void Machine::Randomize(double seed) {
  Step();
  uint64_t bits;
  std::memcpy(&bits, &seed, sizeof bits);
  uint32_t mixed = static_cast<uint32_t>(((bits >> 48) ^ (bits >> 32)) & 0xFFFF);
  random_state_ = (mixed << 8) | (random_state_ & 0xFF);
}

// ---- The end ----

void Machine::EndProgram() {
  files_.CloseAll();
  StopSound();
  journal_.End(JournalEnd::Program, boundaries_);
  throw ProgramEnd{};
}

}  // namespace orv
