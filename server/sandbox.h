#pragma once
// Runs a program in a process of its own with limits, so that nothing it
// is given can crash, hang or fill the server: processor seconds, address
// space, the size of a file it writes, no core file, no new processes, a
// wall-clock deadline after which its whole process group is killed, a
// fresh empty folder as its current folder and home (removed afterwards),
// an environment of only what it needs, standard input from /dev/null and
// its output read up to a cap.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace orv::server {

struct SandboxLimits {
  int cpu_seconds = 20;
  size_t address_space = size_t{1} << 30;
  size_t file_size = size_t{16} << 20;
  std::chrono::milliseconds wall{30000};
  size_t output = size_t{1} << 20;  // standard output; standard error keeps its first 4 KiB
};

struct SandboxResult {
  enum class End {
    Exited,        // `status` is its exit status
    Signalled,     // killed by signal `status`
    OverLimit,     // it went beyond a limit (time, processor, file size, output) and was stopped
    NotStarted,    // it could not be started at all (`error` says why)
  };
  End end = End::NotStarted;
  int status = 0;
  std::string output, errors, error;
};

// Runs `program` with `arguments` (argv[1..]) in a fresh folder made
// inside `scratch`, with `files` (name, bytes) written there first. The
// environment holds PATH, LANG, HOME and the XDG folders (all in the fresh
// folder), and the sanitizers' options when the server has them.
SandboxResult RunSandboxed(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& files,
                           const std::filesystem::path& scratch, const SandboxLimits& limits);

// Removes what a killed server left in `scratch`: the folders of its
// verdicts that were running.
void ClearScratch(const std::filesystem::path& scratch);

}  // namespace orv::server
