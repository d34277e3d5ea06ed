// A stand-in for the game in the sandbox's tests: it does one thing that
// a limit must stop, or tells what it was given.
//
//   sandbox_standin sleep | spin | allocate | write-file | flood | fork |
//                   environment | folder | stdin | exit N | crash

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "sleep") {
    ::pause();
  } else if (what == "spin") {
    volatile unsigned long n = 0;
    for (;;) n = n + 1;
  } else if (what == "allocate") {
    // Touches every page, so that the memory is really taken.
    std::vector<char*> blocks;
    for (int i = 0; i < 64; ++i) {
      char* block = static_cast<char*>(std::malloc(size_t{64} << 20));
      if (!block) return 42;
      std::memset(block, 1, size_t{64} << 20);
      blocks.push_back(block);
    }
    return 0;
  } else if (what == "write-file") {
    std::FILE* file = std::fopen("big", "wb");
    static char block[1 << 16];
    for (int i = 0; i < 1 << 14; ++i)
      if (std::fwrite(block, 1, sizeof block, file) != sizeof block) return 43;
    std::fclose(file);
    return 0;
  } else if (what == "flood") {
    static char block[1 << 16];
    std::memset(block, 'x', sizeof block);
    for (;;)
      if (::write(1, block, sizeof block) < 0) return 44;
  } else if (what == "fork") {
    const pid_t child = ::fork();
    if (child < 0) { std::cout << "no fork\n"; return 0; }
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    std::cout << "forked\n";
    return 0;
  } else if (what == "environment") {
    for (char** e = environ; *e; ++e) std::cout << *e << "\n";
    return 0;
  } else if (what == "folder") {
    std::cout << std::filesystem::current_path().string() << "\n";
    for (const auto& entry : std::filesystem::directory_iterator("."))
      std::cout << entry.path().filename().string() << "\n";
    return 0;
  } else if (what == "stdin") {
    char c;
    std::cout << (::read(0, &c, 1) == 0 ? "empty" : "something") << "\n";
    return 0;
  } else if (what == "exit" && argc > 2) {
    std::cout << (argc > 3 ? argv[3] : "") << std::flush;
    return std::atoi(argv[2]);
  } else if (what == "crash") {
    // Killed by the fault's signal itself: a build under the sanitizers
    // has its own handler for it, which would report and abort instead.
    ::signal(SIGSEGV, SIG_DFL);
    ::raise(SIGSEGV);
  }
  return 99;
}
