#pragma once
// What the benchmarks that start the game's binary share: a program run to
// its end with its standard output into a file, the processor time of this
// process or of its children, and a file's bytes.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace orv {

// The processor time, user and system, of this process (RUSAGE_SELF) or
// of its children that ended (RUSAGE_CHILDREN), in seconds.
inline double ProcessorSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Runs `arguments` (the program's path first) with the environment
// `environment` (NAME=value each), its standard output into the file
// `out`; its exit status, -1 when it did not start or did not exit.
inline int RunToFile(std::vector<std::string> arguments, const std::string& out,
                     std::vector<std::string> environment) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv, envp;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& v : environment) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// This process's environment, NAME=value each.
inline std::vector<std::string> OwnEnvironment() {
  std::vector<std::string> variables;
  for (char** v = ::environ; *v; ++v) variables.emplace_back(*v);
  return variables;
}

}  // namespace orv
