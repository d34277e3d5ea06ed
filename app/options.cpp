// The game's options, one line each, and the parser that reads them.

#include "app/options.h"

#include <charconv>

namespace orv {

namespace {

using Setter = void (*)(Options&, const OptionValue&);

// http:// or https:// and something after it; libcurl reads the rest.
bool LooksLikeAServer(std::string_view address) {
  for (std::string_view scheme : {"http://", "https://"})
    if (address.starts_with(scheme) && address.size() > scheme.size()) return true;
  return false;
}

constexpr OptionSpec Flag(std::string_view name, Setter set, std::string_view alias = "") {
  // The values fill OptionSpec by position, so a field added or moved there must be matched in all
  // three helpers. A flag takes no argument, so its range of 0 to 0 is not read.
  return {name, "", Takes::Nothing, "", 0, 0, set, alias};
}
constexpr OptionSpec Number(std::string_view name, std::string_view argument, int low, int high,
                            Setter set) {
  // The fourth value completes the message for an absent argument: "--scale needs a number".
  return {name, argument, Takes::Number, "a number", low, high, set, ""};
}
constexpr OptionSpec Text(std::string_view name, std::string_view argument, std::string_view missing,
                          Setter set) {
  return {name, argument, Takes::Text, missing, 0, 0, set, ""};
}

// A new option is a line here and an entry in dist/usage.txt (its term as
// OptionTerm gives it); the options' test holds the two to each other.
constexpr OptionSpec kOptionList[] = {
    Flag("--fullscreen", [](Options& o, const OptionValue&) { o.sdl.fullscreen = true; }),
    Flag("--windowed", [](Options& o, const OptionValue&) { o.sdl.fullscreen = false; }),
    Number("--scale", "N", 1, 16, [](Options& o, const OptionValue& v) { o.sdl.scale = v.number; }),
    Flag("--mute", [](Options& o, const OptionValue&) { o.sdl.mute = true; }),
    Number("--volume", "P", 0, 100, [](Options& o, const OptionValue& v) { o.sdl.volume = v.number; }),
    Text("--data", "DIR", "a folder", [](Options& o, const OptionValue& v) { o.data = v.text; }),
    Text("--record", "FILE", "a file name", [](Options& o, const OptionValue& v) { o.record = v.text; }),
    Text("--replay", "FILE", "a file name", [](Options& o, const OptionValue& v) { o.replay = v.text; }),
    Flag("--headless", [](Options& o, const OptionValue&) { o.headless = true; }),
    Text("--output", "DIR", "a directory", [](Options& o, const OptionValue& v) { o.output = v.text; }),
    Flag("--verdict", [](Options& o, const OptionValue&) { o.verdict = true; }),
    Flag("--runs", [](Options& o, const OptionValue&) { o.runs = true; }),
    Text("--submit", "FILE", "a file name", [](Options& o, const OptionValue& v) { o.submit = v.text; }),
    Text("--name", "NAME", "a name", [](Options& o, const OptionValue& v) { o.name = v.text; }),
    Text("--server", "URL", "an address", [](Options& o, const OptionValue& v) { o.server = v.text; }),
    Flag("--version", [](Options& o, const OptionValue&) { o.version = true; }),
    Flag("--help", [](Options& o, const OptionValue&) { o.help = true; }, "-h"),
};

// Refused combinations, checked in this order once every option is read.
constexpr OptionRule kOptionRules[] = {
    {[](const Options& o) { return !o.record.empty() && !o.replay.empty(); },
     "--record and --replay exclude each other"},
    {[](const Options& o) { return o.headless && o.replay.empty(); }, "--headless needs --replay"},
    {[](const Options& o) { return !o.output.empty() && !o.headless; }, "--output needs --replay and --headless"},
    {[](const Options& o) { return o.verdict && !o.headless; }, "--verdict needs --replay and --headless"},
    {[](const Options& o) { return o.verdict && !o.output.empty(); }, "--verdict writes no files: no --output"},
    {[](const Options& o) { return o.runs && (!o.record.empty() || !o.replay.empty() || !o.submit.empty()); },
     "--runs lists the kept runs: no --record, --replay or --submit with it"},
    {[](const Options& o) { return !o.submit.empty() && (!o.record.empty() || !o.replay.empty()); },
     "--submit sends a run: no --record or --replay with it"},
    {[](const Options& o) { return !o.submit.empty() && o.name.empty(); }, "--submit needs --name NAME"},
    {[](const Options& o) { return !o.name.empty() && o.submit.empty(); }, "--name needs --submit"},
    {[](const Options& o) { return !o.server.empty() && o.submit.empty(); }, "--server needs --submit"},
    {[](const Options& o) { return !o.server.empty() && !LooksLikeAServer(o.server); },
     "--server takes the address of a server: http://HOST[:PORT] or https://HOST[:PORT]"},
};

const OptionSpec* FindOption(std::string_view argument) {
  // The whole argument must match, so "--scale=2" is unknown. Without the test for an empty alias,
  // an empty argument would match the first option that has none.
  for (const OptionSpec& option : kOptionList)
    if (argument == option.name || (!option.alias.empty() && argument == option.alias)) return &option;
  return nullptr;
}

// Only plain decimal digits, with a minus sign at most: no blanks, no plus
// sign, nothing after the number.
bool ReadNumber(std::string_view text, int& number) {
  const char* end = text.data() + text.size();
  // from_chars stops at the first character that does not fit: "16x" leaves `stop` at the x and is
  // refused, while "+5", an empty text and a number too large for an int set `fault`. "-5" is
  // read, and left to the caller's range check.
  const auto [stop, fault] = std::from_chars(text.data(), end, number);
  return fault == std::errc() && stop == end;
}

}  // namespace

std::string OptionTerm(const OptionSpec& option) {
  std::string term(option.name);
  // An empty alias or argument adds nothing, so "--mute" is its own whole term.
  if (!option.alias.empty()) term.append(", ").append(option.alias);
  if (!option.argument.empty()) term.append(" ").append(option.argument);
  return term;
}

// The span looks into a constant array that lasts as long as the program, so callers may keep it.
std::span<const OptionSpec> OptionList() { return kOptionList; }

std::span<const OptionRule> OptionRules() { return kOptionRules; }

std::string ParseOptions(const std::vector<std::string>& arguments, Options& options) {
  // Options take effect as they are read: a repeated one overrides the earlier, and "--fullscreen
  // --windowed" ends windowed. After a refusal `options` holds whatever was set before it, so the
  // caller should not use it.
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& given = arguments[i];
    const OptionSpec* option = FindOption(given);
    if (!option) return std::string("unknown option ").append(given);
    OptionValue value;
    if (option->takes != Takes::Nothing) {
      // An empty text counts as missing, because an empty string in Options means the option was
      // not given. An empty number passes here and is refused below with the range message.
      const bool missing = i + 1 == arguments.size();
      if (missing || (option->takes == Takes::Text && arguments[i + 1].empty()))
        return std::string(given).append(" needs ").append(option->missing);
      // Stepping `i` keeps the argument from being read as an option. It is taken even when it
      // looks like one: "--record --mute" records to a file named "--mute". The view points into
      // `arguments`; setters copy it into strings of their own.
      value.text = arguments[++i];
    }
    // The range is compared only once the text has been read as a number. Both ends are allowed:
    // --scale accepts 1 and 16 and refuses 17.
    if (option->takes == Takes::Number &&
        (!ReadNumber(value.text, value.number) || value.number < option->low || value.number > option->high))
      return std::string(given)
          .append(" takes a number from ")
          .append(std::to_string(option->low))
          .append(" to ")
          .append(std::to_string(option->high));
    // Setters run only after these checks, so they store the value without testing it.
    option->set(options, value);
  }
  // Waiting until every option is read makes their order on the command line irrelevant. The first
  // rule that matches gives the message: "--headless --output DIR" is told that --headless needs
  // --replay, which is why the rule for --output need only test for --headless. The rules hold
  // beside --help too.
  for (const OptionRule& rule : kOptionRules)
    if (rule.refused(options)) return std::string(rule.error);
  return "";
}

}  // namespace orv
