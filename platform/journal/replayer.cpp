// The replayer: the recorded inputs in place of the host's, the checks that
// the run still matches its recording, and the files of a replay.

#include "platform/journal/replayer.h"

#include <algorithm>

#include "platform/core/errors.h"
#include "platform/files/item_reader.h"

namespace orv {

namespace {

std::string Seconds(Nanos t) {
  return std::to_string(t / kSecond) + "." + std::to_string(t % kSecond + kSecond).substr(1) + " s";
}

}  // namespace

// Reads come from the recording, from what the replay wrote, or from disk
// when the file is the recorded one; writes go into memory.
class Replayer::ReplayStore : public FileStore {
 public:
  explicit ReplayStore(Replayer& replayer) : replayer_(replayer) {}

  std::unique_ptr<ItemReader> OpenItems(const std::string& name) override {
    if (const std::string* bytes = Read(name)) return std::make_unique<ItemReader>(*bytes);
    return FileStore::OpenItems(name);
  }

  std::string ReadWhole(const std::string& name, size_t max_bytes) override {
    if (const std::string* bytes = Read(name)) return bytes->substr(0, max_bytes);
    return FileStore::ReadWhole(name, max_bytes);
  }

  void WriteWhole(const std::string& name, const std::string& bytes) override {
    if (!UsableName(name)) Fail(kDiskFull);
    const RecordedWrite& write = replayer_.NextWrite(name);
    if (write.failed) Fail(kDiskFull);
    if (DigestOf(bytes) != write.digest)
      replayer_.Diverged("the run writes other contents into " + Printable(name) + " than it did");
    replayer_.written_[name] = bytes;
    replayer_.written_digests_[name] = write.digest;
  }

 protected:
  // A merged save: the recording holds what another copy had saved there,
  // as a read of the file just before the save, when the recorded run took
  // anything in; the merge is made again and must come out as saved.
  std::string SaveMerged(const std::string& name, const std::string& ours,
                         const std::optional<std::string>& base, const Merge& merge) override {
    if (!UsableName(name)) Fail(kDiskFull);
    const std::string* theirs = replayer_.TakenIn(name);
    const std::string saved = theirs ? merge(base, ours, *theirs) : ours;
    WriteWhole(name, saved);
    return saved;
  }

 private:
  // The bytes to read for `name`, or none when they are to be read from
  // disk (where the file has been found to be the recorded one).
  const std::string* Read(const std::string& name) {
    if (!UsableName(name)) Fail(kFileNotFound);
    const RecordedRead& read = replayer_.NextRead(name);
    if (read.missing) Fail(kFileNotFound);
    if (read.bytes) return &*read.bytes;
    if (auto it = replayer_.written_.find(name); it != replayer_.written_.end()) {
      if (replayer_.written_digests_.at(name) != read.digest)
        replayer_.Diverged("the run reads other contents from " + Printable(name) + " than it did");
      return &it->second;
    }
    const std::optional<FileDigest> on_disk = DigestOnDisk(name);
    if (!on_disk)
      throw ReplayError("the recording was made with other data files: " + Printable(name) +
                        " is missing here");
    if (*on_disk != read.digest)
      throw ReplayError("the recording was made with other data files: " + Printable(name) +
                        " is not the same here");
    return nullptr;
  }

  Replayer& replayer_;
};

Replayer::Replayer(Recording recording)
    : recording_(std::move(recording)), files_(std::make_unique<ReplayStore>(*this)) {}

Replayer::~Replayer() = default;

FileStore& Replayer::files() { return *files_; }

void Replayer::Diverged(const std::string& what) const {
  throw ReplayError("the run no longer matches the recording at step " + std::to_string(step_) +
                    ": " + what);
}

void Replayer::Start(double& time_of_day, Nanos& clock) {
  time_of_day = recording_.time_of_day;
  clock = recording_.start_clock;
}

std::optional<Nanos> Replayer::Step(uint64_t step, Nanos clock, std::optional<Nanos> jump) {
  (void)jump;  // the host's clock does not count in a replay
  step_ = step;
  if (recording_.end && step > recording_.end->step)
    Diverged("the run goes on past the recorded end at step " +
             std::to_string(recording_.end->step));
  if (next_lag_ < recording_.lags.size() && recording_.lags[next_lag_].step == step) {
    const Nanos to = recording_.lags[next_lag_++].clock;
    if (to < clock)
      Diverged("the clock would jump back from " + Seconds(clock) + " to " + Seconds(to));
    return to;
  }
  return std::nullopt;
}

void Replayer::Intake(uint64_t intake, Nanos clock, std::vector<HostEvent>& events) {
  // The host's keys do not steer a replay; closing the window ends it at once.
  for (const HostEvent& e : events)
    if (e.kind == HostEvent::Kind::Quit) throw HostQuit{};
  events.clear();
  if (next_intake_ < recording_.intakes.size() &&
      recording_.intakes[next_intake_].intake == intake) {
    const RecordedIntake& recorded = recording_.intakes[next_intake_++];
    if (recorded.clock != clock)
      Diverged("keys come at " + Seconds(clock) + " that came at " + Seconds(recorded.clock));
    events = recording_.EventsOf(recorded);
  }
}

std::optional<Nanos> Replayer::ReplayedIdle(uint64_t idle, Nanos clock, Nanos until) {
  if (next_idle_ < recording_.idles.size() && recording_.idles[next_idle_].idle == idle) {
    const Nanos end = recording_.idles[next_idle_++].clock;
    if (end < clock)
      Diverged("a wait begun at " + Seconds(clock) + " ends before, at " + Seconds(end));
    return end;
  }
  if (until == kForever) {
    if (!recording_.end) CutShort();
    Diverged("the run waits for a key where the recording has none");
  }
  return std::nullopt;
}

std::string Replayer::InputsLeft() const {
  const size_t left =
      (recording_.lags.size() - next_lag_) + (recording_.idles.size() - next_idle_) +
      (recording_.intakes.size() - next_intake_) + (recording_.reads.size() - next_read_) +
      (recording_.writes.size() - next_write_);
  return left ? std::to_string(left) + " recorded inputs and files are left over" : "";
}

void Replayer::End(JournalEnd end, uint64_t step) {
  step_ = step;
  const char* how = end == JournalEnd::Program ? "program end" : "closed window";
  if (recording_.end && (recording_.end->end != end || recording_.end->step != step))
    Diverged(std::string("the run ends (") + how + ") where the recorded one did not");
  if (const std::string left = InputsLeft(); !left.empty())
    Diverged(std::string("the run ends (") + how + ") before the recording: " + left);
  // Every input replayed, and the recording stops before it says how the run ended.
  if (!recording_.end) CutShort();
  finished_ = true;
}

void Replayer::CutShort() const {
  const size_t line = recording_.cut_line;
  throw RecordingCutShort(
      "the recording stops before its run ended (the run was cut short" +
      (line ? ", in the middle of line " + std::to_string(line) : std::string()) +
      "); the replay has come to its last input, at step " + std::to_string(step_));
}

const RecordedRead& Replayer::NextRead(const std::string& name) {
  if (next_read_ >= recording_.reads.size()) {
    if (!recording_.end) CutShort();
    Diverged("the run reads " + Printable(name) + " after the last recorded read");
  }
  const RecordedRead& read = recording_.reads[next_read_];
  if (read.name != name)
    Diverged("the run reads " + Printable(name) + " where it read " + Printable(read.name));
  ++next_read_;
  return read;
}

const std::string* Replayer::TakenIn(const std::string& name) {
  if (next_read_ >= recording_.reads.size()) return nullptr;
  const RecordedRead& read = recording_.reads[next_read_];
  if (read.name != name || !read.bytes) return nullptr;
  ++next_read_;
  return &*read.bytes;
}

const RecordedWrite& Replayer::NextWrite(const std::string& name) {
  if (next_write_ >= recording_.writes.size()) {
    if (!recording_.end) CutShort();
    Diverged("the run writes " + Printable(name) + " after the last recorded write");
  }
  const RecordedWrite& write = recording_.writes[next_write_];
  if (write.name != name)
    Diverged("the run writes " + Printable(name) + " where it wrote " + Printable(write.name));
  ++next_write_;
  return write;
}

}  // namespace orv
