#pragma once
// Replays a recording (recording.h): the machine takes the recorded inputs
// in place of the host's, at the same counts, and every input is checked
// against the run as it goes.
//
// Files: a file kept whole in the recording is read from it; a larger one
// from disk (or from what the replay itself wrote), checked against its
// recorded hash. Every file the replay writes stays in memory: a replay
// never changes a file on disk. A merged save (FileStore::MergeSaves) takes
// what another copy had saved from the recording, so the replay's store
// must merge that file as the recorded run's did.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/journal/journal.h"
#include "platform/journal/recording.h"

namespace orv {

// The run does not go as recorded: the recording was made with other data
// files, or the run has stopped matching it.
struct ReplayError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The recording stops before its run ended (the recorded run was cut
// short), and the replay has come to the end of its inputs.
struct RecordingCutShort : ReplayError {
  using ReplayError::ReplayError;
};

class Replayer : public Journal {
 public:
  explicit Replayer(Recording recording);
  ~Replayer() override;

  void Start(double& time_of_day, Nanos& clock) override;
  std::optional<Nanos> Step(uint64_t step, Nanos clock, std::optional<Nanos> jump) override;
  void Intake(uint64_t intake, Nanos clock, std::vector<HostEvent>& events) override;
  bool Replaying() const override { return true; }
  std::optional<Nanos> ReplayedIdle(uint64_t idle, Nanos clock, Nanos until) override;
  void End(JournalEnd end, uint64_t step) override;
  FileStore& files() override;

  const Recording& recording() const { return recording_; }
  // The files the replay has written, by name.
  const std::map<std::string, std::string>& written() const { return written_; }
  // The run has come to the recorded end.
  bool finished() const { return finished_; }

 private:
  class ReplayStore;
  [[noreturn]] void Diverged(const std::string& what) const;
  // The run has come past the last input of a recording without its end.
  [[noreturn]] void CutShort() const;
  const RecordedRead& NextRead(const std::string& name);
  // What another copy had saved in `name` when the recorded run saved it:
  // the next recorded read when it is of that file, kept whole (a merged
  // save's read); none when the run took nothing in.
  const std::string* TakenIn(const std::string& name);
  const RecordedWrite& NextWrite(const std::string& name);
  std::string InputsLeft() const;

  Recording recording_;
  size_t next_lag_ = 0, next_idle_ = 0, next_intake_ = 0, next_read_ = 0, next_write_ = 0;
  uint64_t step_ = 0;
  bool finished_ = false;
  std::map<std::string, std::string> written_;
  // Their digests, checked when the replay reads them back: a background
  // is read back after every explosion.
  std::map<std::string, FileDigest> written_digests_;
  std::unique_ptr<ReplayStore> files_;
};

}  // namespace orv
