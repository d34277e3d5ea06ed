// The recorder: writes the recording as the run goes, and notes the files
// the run reads and writes on disk.

#include "platform/journal/recorder.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/core/errors.h"
#include "platform/files/item_reader.h"
#include "platform/journal/recording.h"

namespace orv {

// What a merged save takes in is noted whole, so that a replay merges the same.
static_assert(kStoredFileLimit >= kMergedFileLimit, "a merged save's file must be kept whole");

// The files on disk, each read and write noted in the recording. A small
// file is read once, noted whole and served from what was noted, so that
// the recording holds exactly what the run read.
class Recorder::NotingStore : public FileStore {
 public:
  explicit NotingStore(Recorder& recorder) : recorder_(recorder) {}

  std::unique_ptr<ItemReader> OpenItems(const std::string& name) override {
    if (std::optional<std::string> bytes = Note(name)) return std::make_unique<ItemReader>(*bytes);
    return FileStore::OpenItems(name);
  }

  std::string ReadWhole(const std::string& name, size_t max_bytes) override {
    if (std::optional<std::string> bytes = Note(name)) return bytes->substr(0, max_bytes);
    return FileStore::ReadWhole(name, max_bytes);
  }

  void WriteWhole(const std::string& name, const std::string& bytes) override {
    if (!UsableName(name)) Fail(kDiskFull);  // the same every time: not noted
    try {
      FileStore::WriteWhole(name, bytes);
    } catch (const RuntimeError&) {
      recorder_.WriteFileLine(WriteLine(name, std::nullopt));
      throw;
    }
    recorder_.WriteFileLine(WriteLine(name, DigestOf(bytes)));
  }

 protected:
  // A merged save: what another copy had saved is noted as a file read,
  // and the file saved as a file written.
  std::string SaveMerged(const std::string& name, const std::string& ours,
                         const std::optional<std::string>& base, const Merge& merge) override {
    if (!UsableName(name)) Fail(kDiskFull);  // the same every time: not noted
    std::string saved;
    try {
      saved = FileStore::SaveMerged(name, ours, base, merge);
    } catch (const RuntimeError&) {
      recorder_.WriteFileLine(WriteLine(name, std::nullopt));
      throw;
    }
    recorder_.WriteFileLine(WriteLine(name, DigestOf(saved)));
    return saved;
  }

  void TookIn(const std::string& name, const std::string& theirs) override {
    recorder_.WriteFileLine(ReadLine(name, DigestOf(theirs), &theirs));
  }

 private:
  // Notes the file `name` as it is on disk now. Returns its bytes when it
  // is small; a missing file fails with 53.
  std::optional<std::string> Note(const std::string& name) {
    if (!UsableName(name)) Fail(kFileNotFound);  // the same every time: not noted
    std::string bytes;
    try {
      bytes = FileStore::ReadWhole(name, kStoredFileLimit + 1);
    } catch (const RuntimeError&) {
      recorder_.WriteFileLine(ReadLine(name, std::nullopt, nullptr));
      throw;
    }
    if (bytes.size() <= kStoredFileLimit) {
      recorder_.WriteFileLine(ReadLine(name, DigestOf(bytes), &bytes));
      return bytes;
    }
    const std::optional<FileDigest> digest = DigestOnDisk(name);
    recorder_.WriteFileLine(ReadLine(name, digest, nullptr));
    if (!digest) Fail(kFileNotFound);
    return std::nullopt;
  }

  Recorder& recorder_;
};

Recorder::Recorder(const std::string& path, bool closed_copies)
    : Recorder(std::fopen(path.c_str(), "wbe"), path, closed_copies) {}

Recorder::Recorder(std::FILE* out, const std::string& path, bool closed_copies)
    : out_(out), files_(std::make_unique<NotingStore>(*this)) {
  if (!out_) throw std::runtime_error(path + ": " + std::strerror(errno));
  if (closed_copies) written_.emplace();
  Write(HeaderLine());
  Write(GameLine(GameVersion()));
  if (!error_.empty()) {
    std::fclose(out_);
    throw std::runtime_error(path + ": " + error_);
  }
}

Recorder::~Recorder() { std::fclose(out_); }

FileStore& Recorder::files() { return *files_; }

void Recorder::Stop(const std::string& why) {
  if (error_.empty()) error_ = why;
}

void Recorder::Write(const std::string& line) {
  if (!error_.empty()) return;
  if (lines_ == kMaxRecordingLines)
    return Stop("it holds the most lines a recording may (" + std::to_string(kMaxRecordingLines) +
                ")");
  if (bytes_ + line.size() > kRecordingLimit)
    return Stop("it holds the most bytes a recording may (" + std::to_string(kRecordingLimit >> 20) +
                " MiB)");
  if (line.size() > kMaxLineBytes + 1) return Stop("a line would be longer than a recording allows");
  ++lines_;
  bytes_ += line.size();
  if (std::fwrite(line.data(), 1, line.size(), out_) != line.size() || std::fflush(out_) != 0)
    error_ = std::strerror(errno);
  else if (written_)
    written_->append(line);
}

std::string Recorder::CopyClosedAtLastIntake() const {
  if (!written_ || !error_.empty() || !last_.taken) return "";
  // The close ends the run in that intake, after its own keys, at the step
  // boundary it belongs to, as a closed window's does.
  std::vector<HostEvent> closed = last_.events;
  closed.push_back(HostEvent{HostEvent::Kind::Quit});
  std::string copy = written_->substr(0, last_.written);
  return copy.append(KeysLine(last_.intake, last_.clock, closed)).append(EndLine(JournalEnd::Quit, last_.step));
}

void Recorder::WriteFileLine(const std::string& line) {
  if (file_lines_ == kMaxRecordedFiles)
    return Stop("it holds the most files read and written a recording may (" +
                std::to_string(kMaxRecordedFiles) + ")");
  ++file_lines_;
  Write(line);
}

void Recorder::Start(double& time_of_day, Nanos& clock) { Write(StartLine(time_of_day, clock)); }

std::optional<Nanos> Recorder::Step(uint64_t step, Nanos clock, std::optional<Nanos> jump) {
  (void)clock;
  step_ = step;
  if (jump) Write(LagLine(step, *jump));
  return jump;
}

void Recorder::Intake(uint64_t intake, Nanos clock, std::vector<HostEvent>& events) {
  if (written_) {
    last_.taken = true;
    last_.written = written_->size();
    last_.intake = intake;
    last_.step = step_;
    last_.clock = clock;
    last_.events = events;
  }
  if (events.empty()) return;
  if (events.size() > kMaxEventsPerIntake)
    return Stop("more keys came at once than a recording holds (" +
                std::to_string(kMaxEventsPerIntake) + ")");
  if (events_ + events.size() > kMaxRecordedEvents)
    return Stop("it holds the most key events a recording may (" +
                std::to_string(kMaxRecordedEvents) + ")");
  events_ += events.size();
  Write(KeysLine(intake, clock, events));
}

void Recorder::IdleEnded(uint64_t idle, Nanos ended_at) { Write(IdleLine(idle, ended_at)); }

void Recorder::End(JournalEnd end, uint64_t step) { Write(EndLine(end, step)); }

}  // namespace orv
