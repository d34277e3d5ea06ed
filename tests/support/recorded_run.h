#pragma once
// A run scripted on the headless host and recorded as the window records
// it, for the tests of what is done with recordings (verdicts, kept runs,
// sending them to the world hall of fame).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/headless/headless_host.h"
#include "platform/journal/recorder.h"
#include "platform/machine/machine.h"
#include "program/program.h"
#include "program/state.h"

namespace orv {

// Records the whole program run by `script` into `recording`, played in
// `folder` (which holds the data files and the player's files), and says
// how the run ended. The script must be used up and the recording whole.
inline RunEnd RecordRunOf(const std::function<void(HeadlessHost&)>& script,
                              const std::filesystem::path& folder,
                              const std::filesystem::path& recording) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  RunEnd end;
  {
    HeadlessHost host;
    script(host);
    Recorder recorder(recording.string());
    Machine machine(host, &recorder);
    SharedState state(machine);
    end = host.Run(machine, [&] { RunProgram(state); }, 600 * kSecond);
    EXPECT_TRUE(host.ScriptDone());
    EXPECT_EQ(recorder.error(), "");
  }
  std::filesystem::current_path(previous);
  return end;
}

}  // namespace orv
