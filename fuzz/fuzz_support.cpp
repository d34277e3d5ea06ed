// What the fuzz targets share: their working folder, the copy of the game, and
// the end on a finding.

#include "fuzz/fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>

#include "tests/support/shipped_files.h"

namespace orv::fuzz {

namespace {

// A local static is built at the first call, and an empty path means that no directory has been
// made yet.
std::filesystem::path& Directory() {
  static std::filesystem::path directory;
  return directory;
}

void RemoveWorkDirectory() {
  // With an error code, a failed removal is ignored; an exception leaving an exit handler would
  // terminate the process.
  std::error_code ignored;
  std::filesystem::remove_all(Directory(), ignored);
}

}  // namespace

// Removed when the fuzzer exits normally; after a finding it stays behind
// in the temporary directory, with the input.
const std::filesystem::path& WorkDirectory() {
  if (!Directory().empty()) return Directory();
  std::string pattern = (std::filesystem::temp_directory_path() / "orv-fuzz-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so `pattern` then holds the real name.
  if (!mkdtemp(pattern.data())) Finding("no temporary directory for the inputs");
  Directory() = pattern;
  // Registered after Directory() has built its static, so the handler runs before that path is
  // destroyed.
  std::atexit(RemoveWorkDirectory);
  return Directory();
}

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = (WorkDirectory() / name).string();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // A failed open or write also shows here, since the stream stays failed. A folder within `name`,
  // such as "game/", must already exist.
  if (!file.flush()) Finding("the input could not be written to " + path);
  return path;
}

const std::filesystem::path& GameCopy() {
  // The copying runs once per process, so a replaced file stays replaced until RestoreGameFile.
  static const std::filesystem::path copy = [] {
    const std::filesystem::path directory = WorkDirectory() / "game";
    std::filesystem::create_directory(directory);
    CopyShippedFiles(directory);
    return directory;
  }();
  return copy;
}

void RestoreGameFile(const std::string& name) {
  std::filesystem::copy_file(std::filesystem::path(kShippedDataDir) / name, GameCopy() / name,
                             std::filesystem::copy_options::overwrite_existing);
}

void Finding(const std::string& what) {
  std::fprintf(stderr, "\n*** finding: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

void RequireErrorIn(const RuntimeError& error, std::initializer_list<int> allowed,
                    const char* where) {
  // With 6 and 62 allowed, 62 returns here and 5 falls through to Finding.
  for (int number : allowed)
    if (error.number() == number) return;
  Finding(std::string(where) + " ended in run-time error " + std::to_string(error.number()));
}

}  // namespace orv::fuzz
