#pragma once
// The game's command-line options: what they set, the one list of them
// (which --help, the manual page and the tests are checked against), and
// the parser that reads them. They change nothing in the game.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/sdl_host.h"

namespace orv {

struct Options {
  SdlOptions sdl;
  bool help = false, version = false;
  std::string record, replay, output, data;
  bool headless = false, verdict = false;
  bool runs = false;                 // list the kept runs
  std::string submit, name, server;  // send a run to the world hall of fame
};

// What follows an option on the command line.
enum class Takes { Nothing, Number, Text };

// The argument given to an option, as its setter gets it: the number of a
// Takes::Number option (within its range), the text of a Takes::Text one
// (never empty).
struct OptionValue {
  std::string_view text;
  int number = 0;
};

// One option: a line of kOptionList.
struct OptionSpec {
  std::string_view name;      // "--scale"
  std::string_view argument;  // as the usage text calls it ("N", "FILE"); empty for Takes::Nothing
  Takes takes = Takes::Nothing;
  std::string_view missing;   // what a missing argument is called ("a number", "a file name")
  int low = 0, high = 0;      // the range of a number
  void (*set)(Options&, const OptionValue&) = nullptr;
  std::string_view alias;     // another spelling ("-h"), or empty
};

// A combination of options that is refused, and why.
struct OptionRule {
  bool (*refused)(const Options&);
  std::string_view error;
};

// The term of an option's entry in the usage text (dist/usage.txt):
// "--scale N", "--help, -h".
std::string OptionTerm(const OptionSpec& option);

// Every option, in the order --help gives them.
std::span<const OptionSpec> OptionList();

// Every refused combination, checked in this order after all options.
std::span<const OptionRule> OptionRules();

// Reads the arguments after the program's name into `options`. Returns the
// reason for the first argument or combination refused (a line, without
// the program's name), or an empty string.
std::string ParseOptions(const std::vector<std::string>& arguments, Options& options);

}  // namespace orv
