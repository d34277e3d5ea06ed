#pragma once
// Run-time errors of the machine and the ways a program ends.

#include <exception>
#include <string>

namespace orv {

// Error numbers the machine raises.
enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kSubscriptOutOfRange = 9,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kDiskFull = 61,
  kInputPastEnd = 62,
};

// A run-time error: carries its number up to the program's error trap.
class RuntimeError : public std::exception {
 public:
  explicit RuntimeError(int number);
  int number() const { return number_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  int number_;
  std::string text_;
};

[[noreturn]] void Fail(int number);

// The program has ended normally (after the credits or the error screen).
// Thrown by Machine::EndProgram and caught in main, so that every path
// unwinds, closes files and stops the sound. Exit status 0.
struct ProgramEnd {};

// The player closed the window: the program ends at once with status 0.
struct HostQuit {};

}  // namespace orv
