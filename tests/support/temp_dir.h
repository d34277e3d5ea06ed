#pragma once
// A fresh temporary directory that is the working directory while it lives,
// with the few file operations the tests need in it; and a run of code in
// another working directory.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/shipped_files.h"

namespace orv {

// Runs `body` with `dir` as the working directory, and goes back to the
// one before however it ends.
template <typename Body>
auto InDirectory(const std::filesystem::path& dir, Body body) {
  struct Back {
    std::filesystem::path previous = std::filesystem::current_path();
    ~Back() { std::filesystem::current_path(previous); }
  } back;
  std::filesystem::current_path(dir);
  return body();
}

class TempDir {
 public:
  TempDir() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory: " + pattern);
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::filesystem::current_path(previous_);
    // A test may have made the directory read-only to see a write fail.
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  void Write(const std::string& name, const std::string& contents) const {
    std::ofstream(path_ / name, std::ios::binary) << contents;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  void Remove(const std::string& name) const { std::filesystem::remove(path_ / name); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      names.push_back(e.path().filename().string());
    return names;
  }

  // Copies in the data files that the build ships.
  void CopyShippedFiles() const { orv::CopyShippedFiles(path_); }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace orv
