#pragma once
// The machine's run is a function of its inputs. Everything else it does
// is deterministic: the clock advances by the costs of operations and by
// waits that end at a deadline, the sound queue runs on that clock, and
// presenting and pacing sleeps change nothing. The inputs are:
//
//   - the time of day and the clock at start;
//   - the events taken from the host at each intake (every step boundary,
//     and after a wait that ended by input);
//   - the waits (other than pacing) that ended by input or by a key
//     repeat, with the clock they set;
//   - the jumps of the clock to the host's time when the machine fell
//     behind it;
//   - the files read.
//
// The machine hands each input to its journal as it takes it. This plain
// journal lets them through as they come (a live run on disk); a Recorder
// writes them down, and a Replayer puts the recorded ones in their place.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/host.h"
#include "platform/core/time.h"
#include "platform/files/file_store.h"

namespace orv {

enum class JournalEnd {
  Program,  // the program ended (after the credits or the error screen)
  Quit,     // the window was closed
};

class Journal {
 public:
  virtual ~Journal() = default;

  // The time of day and the clock at start, as the host gives them.
  virtual void Start(double& time_of_day, Nanos& clock) {
    (void)time_of_day;
    (void)clock;
  }
  // Step boundary number `step` at machine clock `clock`; `jump` is the
  // clock the machine would jump to because it fell behind the host (none:
  // no jump). Returns the jump to make.
  virtual std::optional<Nanos> Step(uint64_t step, Nanos clock, std::optional<Nanos> jump) {
    (void)step;
    (void)clock;
    return jump;
  }
  // The events of intake number `intake`, taken at machine clock `clock`.
  virtual void Intake(uint64_t intake, Nanos clock, std::vector<HostEvent>& events) {
    (void)intake;
    (void)clock;
    (void)events;
  }

  // ---- Waits other than pacing, counted ----
  // A replaying journal decides how every wait ends: ReplayedIdle. Any
  // other is told of the waits that ended by input: IdleEnded.
  virtual bool Replaying() const { return false; }
  // Wait number `idle`, begun at `clock`, ended by input or a key repeat
  // and set the clock to `ended_at`.
  virtual void IdleEnded(uint64_t idle, Nanos ended_at) {
    (void)idle;
    (void)ended_at;
  }
  // Wait number `idle`, begun at `clock` with deadline `until`: the clock at
  // which it ends by input, or none when it lasts to its deadline.
  virtual std::optional<Nanos> ReplayedIdle(uint64_t idle, Nanos clock, Nanos until) {
    (void)idle;
    (void)clock;
    (void)until;
    return std::nullopt;
  }

  // The run ends at step `step`.
  virtual void End(JournalEnd end, uint64_t step) {
    (void)end;
    (void)step;
  }

  // Where the machine's files are read and written.
  virtual FileStore& files() { return disk_; }

 private:
  FileStore disk_;
};

}  // namespace orv
