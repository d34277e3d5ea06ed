#pragma once
// Records a run: every input the machine takes (journal.h), line by line
// in the recording format (recording.h). Each line is flushed at once, so
// that a recording survives a closed window or a crash. The run reads and
// writes its files on disk as a live run does; the recorder notes each
// file read (whole when it is small) and each file written.
//
// A run that goes beyond what a recording may hold (recording.h: its
// lines, events at one intake or in all, files, bytes) is recorded up to
// there: the recording then ends as one cut short, and error() says why.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/journal/journal.h"

namespace orv {

class Recorder : public Journal {
 public:
  // Creates (or replaces) the recording at `path`. Throws
  // std::runtime_error with the reason when it cannot.
  // With `closed_copies`, the recorder also keeps what it wrote, for
  // CopyClosedAtNextIntake.
  explicit Recorder(const std::string& path, bool closed_copies = false);
  // Records into `out`, a new file opened for writing by the caller (a
  // kept run), which the recorder closes; `path` names it in errors.
  Recorder(std::FILE* out, const std::string& path, bool closed_copies = false);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void Start(double& time_of_day, Nanos& clock) override;
  std::optional<Nanos> Step(uint64_t step, Nanos clock, std::optional<Nanos> jump) override;
  void Intake(uint64_t intake, Nanos clock, std::vector<HostEvent>& events) override;
  void IdleEnded(uint64_t idle, Nanos ended_at) override;
  void End(JournalEnd end, uint64_t step) override;
  FileStore& files() override;

  // Empty while every line has been written; else why the recording is
  // incomplete (the disk is full, say).
  const std::string& error() const { return error_; }

  // The recording as it would be had the window been closed at the last
  // intake: what was recorded before it, that intake's keys followed by
  // the close, and the end line. A whole recording of the run up to
  // there, which the browser's page sends when a game has ended while the
  // run goes on; the run itself is not touched. Empty when the recording
  // is incomplete, has had no intake yet, or was made without closed
  // copies.
  std::string CopyClosedAtLastIntake() const;

 private:
  class NotingStore;
  void Write(const std::string& line);
  void WriteFileLine(const std::string& line);
  // Stops the recording: the rest of the run is not recorded.
  void Stop(const std::string& why);

  std::FILE* out_ = nullptr;
  std::unique_ptr<NotingStore> files_;
  std::string error_;
  std::optional<std::string> written_;  // everything written, when closed copies are made
  uint64_t step_ = 0;  // the last step boundary
  // The last intake, where a closed copy ends: how much was written before
  // it, and what it took.
  struct LastIntake {
    bool taken = false;
    size_t written = 0;
    uint64_t intake = 0, step = 0;
    Nanos clock = 0;
    std::vector<HostEvent> events;
  } last_;
  size_t lines_ = 0, bytes_ = 0, events_ = 0, file_lines_ = 0;
};

}  // namespace orv
