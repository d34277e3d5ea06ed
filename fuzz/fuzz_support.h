#pragma once
// What the fuzz targets share: a private working directory for the files
// they hand to the readers, a fresh machine on the headless host, and the
// rule for outcomes. A run-time error whose number the reader may give is
// a clean end; anything else the target finds is reported through Finding,
// which aborts so that the fuzzer keeps the input that caused it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/core/errors.h"
#include "platform/headless/headless_host.h"
#include "platform/machine/machine.h"

namespace orv::fuzz {

// Writes the input as the file `name` in the process's own temporary
// directory and returns its path. The working directory stays as it is:
// the fuzzer reads and writes its corpus by relative paths.
std::string WriteInput(const std::string& name, const uint8_t* data, size_t size);

// That directory, made at the first call; removed when the fuzzer exits.
const std::filesystem::path& WorkDirectory();

// A copy of the data files that the build ships, made in that directory at
// the first call.
const std::filesystem::path& GameCopy();
// Puts the shipped file `name` back into the copy.
void RestoreGameFile(const std::string& name);

// Makes a directory the working directory while it lives.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& directory)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~WorkingDirectory() { std::filesystem::current_path(previous_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

[[noreturn]] void Finding(const std::string& what);

// A finding unless the error's number is one of `allowed`.
void RequireErrorIn(const RuntimeError& error, std::initializer_list<int> allowed,
                    const char* where);

// A machine on its own headless host, on the graphics screen.
struct FreshMachine {
  FreshMachine() : machine(host) { machine.SetScreenMode(13); }
  HeadlessHost host;
  Machine machine;
};

}  // namespace orv::fuzz
