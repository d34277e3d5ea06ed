// A replay: the program run on a machine that takes the recorded inputs, and the files it wrote.

#include "platform/machine/replay.h"

#include <filesystem>
#include <stdexcept>

#include "platform/core/errors.h"

namespace orv {

// Runs a program against recorded input and then puts the files it wrote on disk. The members are
// built in the order the class declares them: the host needs the replayer's start clock, and the
// machine needs both.
Replay::Replay(Recording recording, Host& host)
    : replayer_(std::move(recording)),
      host_(host, replayer_.recording().start_clock),
      machine_(host_, &replayer_) {}

JournalEnd Replay::Run(const std::function<void(Machine&)>& program) {
  try {
    program(machine_);
  } catch (const ProgramEnd&) {
    host_.ProgramEnded(machine_.display());
    return JournalEnd::Program;
  } catch (const HostQuit&) {
    // A recorded quit and a window closed early both arrive as HostQuit; only a finished recording
    // makes it the expected end.
    if (replayer_.finished()) return JournalEnd::Quit;
    throw;
  }
  throw ReplayError("the program returned before the recorded end");
}

std::vector<std::string> Replay::WriteFiles(const std::string& directory) const {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) throw std::runtime_error(directory + ": " + error.message());
  const auto& written = replayer_.written();
  std::vector<std::string> removed = FileStore::RemoveUnfinishedWrites(
      directory, [&](std::string_view target) { return written.count(std::string(target)) > 0; });
  FileStore output;
  output.UseFolders({directory}, directory);
  std::string why;
  // The store reports its reason here before throwing, and the catch below passes that text on.
  output.OnFileNotWritten([&](const std::string& notice) { why = notice; });
  for (const auto& [name, bytes] : replayer_.written()) {
    try {
      output.WriteWhole(name, bytes);
    } catch (const RuntimeError&) {
      throw std::runtime_error(why);
    }
  }
  return removed;
}

}  // namespace orv
