#pragma once
// A replay of a recording on a host (a window, or a headless host for a
// replay as fast as the machine allows): the replay host around it, the
// replayer and the machine.

#include <functional>
#include <string>
#include <vector>

#include "platform/journal/recording.h"
#include "platform/journal/replay_host.h"
#include "platform/journal/replayer.h"
#include "platform/machine/machine.h"

namespace orv {

class Replay {
 public:
  Replay(Recording recording, Host& host);

  Machine& machine() { return machine_; }
  const Replayer& replayer() const { return replayer_; }
  // Where the replay reads the files that it finds on disk.
  FileStore& files() { return replayer_.files(); }

  // Runs `program` on the machine to the recorded end, and says how that
  // was. At a program end the host gets ProgramEnded, as in a live run.
  // Throws ReplayError when the run does not go as recorded, and HostQuit
  // when the window is closed before the end.
  JournalEnd Run(const std::function<void(Machine&)>& program);

  // Writes the files the replay wrote into `directory`, made when missing,
  // each replaced in one step as the game's are, after removing what an
  // earlier replay killed while it wrote them left there. Returns the
  // names of those leftovers; throws std::runtime_error, saying which file
  // and why, when one cannot be written.
  std::vector<std::string> WriteFiles(const std::string& directory) const;

 private:
  Replayer replayer_;
  ReplayHost host_;
  Machine machine_;
};

}  // namespace orv
