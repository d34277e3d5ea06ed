// The sandbox of the verdicts, held to its limits by a stand-in program
// (tools/sandbox_standin.cpp) that sleeps, spins, allocates, writes,
// floods its output, forks or crashes.

#include "server/sandbox.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using server::RunSandboxed;
using server::SandboxLimits;
using server::SandboxResult;
using End = SandboxResult::End;
namespace fs = std::filesystem;

class SandboxTest : public ::testing::Test {
 protected:
  SandboxResult Run(const std::vector<std::string>& arguments, const SandboxLimits& limits = Quick(),
                    const std::vector<std::pair<std::string, std::string>>& files = {}) {
    return RunSandboxed(ORV_STANDIN, arguments, files, scratch_.path() / "verdicts", limits);
  }
  // Small enough that a program over its limit ends within seconds. The wall clock gives three
  // seconds to one of processor time, so that a spinning program can use up its processor second
  // first.
  static SandboxLimits Quick() {
    SandboxLimits limits;
    limits.cpu_seconds = 1;
    limits.wall = std::chrono::milliseconds(3000);
    limits.address_space = size_t{256} << 20;
    limits.file_size = size_t{1} << 20;
    limits.output = size_t{64} << 10;
    return limits;
  }
  // Nothing is left in the scratch folder after a run.
  void TearDown() override {
    const fs::path verdicts = scratch_.path() / "verdicts";
    // A missing folder passes too, since a skipped test starts no run.
    EXPECT_TRUE(!fs::exists(verdicts) || fs::is_empty(verdicts));
  }
  TempDir scratch_;
};

TEST_F(SandboxTest, WhatGoesBeyondALimitIsStoppedAndSaidToBeOverIt) {
  struct Case {
    const char* what;
    SandboxLimits limits;
  };
  SandboxLimits wall = Quick();
  // The sleeper uses next to no processor time, so only the wall clock can end it; 300 ms keeps
  // the case short.
  wall.wall = std::chrono::milliseconds(300);
  const Case cases[] = {
      {"sleep", wall},       // the wall clock
      {"spin", Quick()},     // the processor seconds
      {"write-file", Quick()},  // the size of a file
      {"flood", Quick()},    // the output
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const SandboxResult result = Run({c.what}, c.limits);
    EXPECT_EQ(result.end, End::OverLimit) << c.what << " ended " << static_cast<int>(result.end) << " "
                                          << result.status;
    // Five seconds is Quick's three of wall clock and two to spare: a limit must also act in time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
  }
}

#ifndef ORV_SANITIZED
// Not built under the sanitizers, since AddressSanitizer reserves far more address space than the
// limit allows.
TEST_F(SandboxTest, TheAddressSpaceIsLimited) {
  // The stand-in's allocations fail (its status 42) before 256 MiB.
  const SandboxResult result = Run({"allocate"});
  // The failed allocation is the program's to handle, so it exits by itself and is not OverLimit.
  // Four blocks of 64 MiB would fill the 256 MiB alone, so the fourth cannot fit beside the
  // program.
  EXPECT_EQ(result.end, End::Exited);
  EXPECT_EQ(result.status, 42);
}

TEST_F(SandboxTest, NoNewProcessCanBeMade) {
  if (::geteuid() == 0) GTEST_SKIP() << "run as root, which no count of processes holds";
  const SandboxResult result = Run({"fork"});
  EXPECT_EQ(result.output, "no fork\n");
}
#endif

TEST_F(SandboxTest, TheProgramGetsAFreshFolderTheFilesGivenAndNothingElse) {
  const SandboxResult folder = Run({"folder"}, Quick(), {{"run.rec", "bytes"}});
  ASSERT_EQ(folder.end, End::Exited);
  std::istringstream lines(folder.output);
  std::string where, name, extra;
  std::getline(lines, where);
  std::getline(lines, name);
  EXPECT_EQ(fs::path(where).parent_path(), scratch_.path() / "verdicts");
  EXPECT_EQ(name, "run.rec");
  EXPECT_FALSE(std::getline(lines, extra)) << extra;
  EXPECT_FALSE(fs::exists(where));

  const SandboxResult environment = Run({"environment"});
  std::istringstream variables(environment.output);
  for (std::string line; std::getline(variables, line);) {
    const std::string name = line.substr(0, line.find('='));
    const std::string value = line.substr(line.find('=') + 1);
    if (name == "PATH" || name == "LANG" || name.find("SAN_OPTIONS") != std::string::npos) continue;
    EXPECT_TRUE(name == "HOME" || name.rfind("XDG_", 0) == 0) << "the environment holds " << line;
    // A search from position 0 only matches a prefix: HOME and the XDG folders must lie in a run's
    // own folder, not in the user's.
    EXPECT_EQ(value.rfind((scratch_.path() / "verdicts/run-").string(), 0), 0u) << line;
  }
  EXPECT_EQ(Run({"stdin"}).output, "empty\n");
}

TEST_F(SandboxTest, TheExitStatusAndOutputOrTheSignalComeBack) {
  const SandboxResult refused = Run({"exit", "3", "{\"refused\": \"no\"}"});
  EXPECT_EQ(refused.end, End::Exited);
  EXPECT_EQ(refused.status, 3);
  EXPECT_EQ(refused.output, "{\"refused\": \"no\"}");

  const SandboxResult crashed = Run({"crash"});
  EXPECT_EQ(crashed.end, End::Signalled);
  // The status is the signal's number here, and the exit code when the end is Exited.
  EXPECT_EQ(crashed.status, SIGSEGV);

  const SandboxResult missing =
      RunSandboxed("/nonexistent/orvantis", {}, {}, scratch_.path() / "verdicts", Quick());
  EXPECT_EQ(missing.end, End::NotStarted);
  EXPECT_NE(missing.error.find("/nonexistent/orvantis"), std::string::npos);
}

}  // namespace
}  // namespace orv
