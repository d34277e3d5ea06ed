// The desktop game's options: what each one sets, every refusal with its
// message, and the one list of options held to the usage text that --help
// and the manual page are made from (dist/usage.txt).

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "tools/usagegen/usage_text.h"

namespace orv {
namespace {

using Arguments = std::vector<std::string>;

// What an Options holds besides the defaults, in a fixed order, so that a
// setter that writes the wrong field shows.
std::string Described(const Options& o) {
  std::string out;
  auto add = [&](const std::string& what) { out.append(out.empty() ? "" : ", ").append(what); };
  // fullscreen, mute and volume are tested for being set before their value is read, so that
  // "windowed", "sound" and "volume 0" differ from an option not given.
  if (o.sdl.fullscreen) add(*o.sdl.fullscreen ? "fullscreen" : "windowed");
  // A scale of 0 stands for none given; it cannot be confused with a choice, as --scale starts at
  // 1.
  if (o.sdl.scale) add("scale " + std::to_string(o.sdl.scale));
  if (o.sdl.mute) add(*o.sdl.mute ? "mute" : "sound");
  if (o.sdl.volume) add("volume " + std::to_string(*o.sdl.volume));
  // For the texts, empty means not given. ParseOptions refuses an empty argument to --data,
  // --record, --replay, --submit and --name, as kRefused shows.
  if (!o.data.empty()) add("data " + o.data);
  if (!o.record.empty()) add("record " + o.record);
  if (!o.replay.empty()) add("replay " + o.replay);
  if (o.headless) add("headless");
  if (!o.output.empty()) add("output " + o.output);
  if (o.verdict) add("verdict");
  if (o.runs) add("runs");
  if (!o.submit.empty()) add("submit " + o.submit);
  if (!o.name.empty()) add("name " + o.name);
  if (!o.server.empty()) add("server " + o.server);
  if (o.version) add("version");
  if (o.help) add("help");
  return out;
}

// The brackets make empty arguments and stray spaces visible in a failure's trace: {"--scale", ""}
// becomes " [--scale] []".
std::string Joined(const Arguments& arguments) {
  std::string out;
  for (const std::string& a : arguments) out.append(" [").append(a).append("]");
  return out;
}

// The expected text follows Described()'s fixed order, not that of the command line: --mute
// --volume 30 --scale 2 --windowed is expected as "windowed, scale 2, mute, volume 30".
struct Accepted {
  Arguments arguments;
  std::string options;  // as Described() gives them
};

// Both ends of the number ranges are here, 1 and 16 for --scale, 0 and 100 for --volume, and of
// --fullscreen and --windowed the later one wins. The test below also searches this table for
// every option's name and alias, so removing the last case that uses one fails it.
const Accepted kAccepted[] = {
    {{}, ""},
    {{"--fullscreen"}, "fullscreen"},
    {{"--windowed"}, "windowed"},
    {{"--fullscreen", "--windowed"}, "windowed"},
    {{"--scale", "1"}, "scale 1"},
    {{"--scale", "16"}, "scale 16"},
    {{"--mute"}, "mute"},
    {{"--volume", "0"}, "volume 0"},
    {{"--volume", "100"}, "volume 100"},
    {{"--data", "/srv/game data"}, "data /srv/game data"},
    {{"--record", "a.rec"}, "record a.rec"},
    {{"--replay", "a.rec"}, "replay a.rec"},
    {{"--replay", "a.rec", "--headless"}, "replay a.rec, headless"},
    {{"--headless", "--output", "out", "--replay", "a.rec"}, "replay a.rec, headless, output out"},
    {{"--replay", "a.rec", "--headless", "--verdict"}, "replay a.rec, headless, verdict"},
    {{"--runs"}, "runs"},
    {{"--runs", "--data", "d"}, "data d, runs"},
    {{"--submit", "a.rec", "--name", "ACE"}, "submit a.rec, name ACE"},
    {{"--name", "Two words", "--submit", "a.rec", "--server", "https://hall.example.org/"},
     "submit a.rec, name Two words, server https://hall.example.org/"},
    {{"--submit", "a.rec", "--name", "ACE", "--server", "http://127.0.0.1:8080"},
     "submit a.rec, name ACE, server http://127.0.0.1:8080"},
    {{"--version"}, "version"},
    {{"--help"}, "help"},
    {{"-h"}, "help"},
    {{"--mute", "--volume", "30", "--scale", "2", "--windowed"}, "windowed, scale 2, mute, volume 30"},
};

TEST(OptionsTest, EachOptionSetsWhatItSaysAndNothingElse) {
  for (const Accepted& c : kAccepted) {
    SCOPED_TRACE(Joined(c.arguments));
    // A fresh Options for each case, so that nothing set by an earlier one can show in
    // Described().
    Options options;
    // An empty string from ParseOptions means the arguments were accepted; otherwise it is the
    // message.
    EXPECT_EQ(ParseOptions(c.arguments, options), "");
    EXPECT_EQ(Described(options), c.options);
  }
  // Every option and every other spelling of one is among the cases.
  for (const OptionSpec& option : OptionList())
    for (std::string_view name : {option.name, option.alias}) {
      // An option without another spelling has an empty alias, which needs no case.
      if (name.empty()) continue;
      // The name counts wherever it stands in a case's arguments, but it must match whole. An
      // option added to OptionList() without a case here fails the test.
      const bool tried = std::any_of(std::begin(kAccepted), std::end(kAccepted), [&](const Accepted& c) {
        return std::find(c.arguments.begin(), c.arguments.end(), name) != c.arguments.end();
      });
      EXPECT_TRUE(tried) << name << " has no case above";
    }
}

// The error is the whole message, compared for equality, so a change of wording in the options
// must be made here too.
struct Refused {
  Arguments arguments;
  std::string error;
};

// The number cases also guard the parsing itself: 4294967300 is 2^32 + 4, which cut to 32 bits
// would be 4 and pass as a valid scale. A sign, a leading space or a trailing letter is refused
// even where the digits are in range. {"--headless", "--scale"} shows that a missing argument is
// told before a rule on how options combine.
const Refused kRefused[] = {
    {{"--bogus"}, "unknown option --bogus"},
    {{"fullscreen"}, "unknown option fullscreen"},
    {{"--Mute"}, "unknown option --Mute"},
    {{"--scale=2"}, "unknown option --scale=2"},
    {{""}, "unknown option "},
    {{"--scale"}, "--scale needs a number"},
    {{"--scale", "0"}, "--scale takes a number from 1 to 16"},
    {{"--scale", "17"}, "--scale takes a number from 1 to 16"},
    {{"--scale", ""}, "--scale takes a number from 1 to 16"},
    {{"--scale", "x"}, "--scale takes a number from 1 to 16"},
    {{"--scale", "4x"}, "--scale takes a number from 1 to 16"},
    {{"--scale", " 4"}, "--scale takes a number from 1 to 16"},
    {{"--scale", "+4"}, "--scale takes a number from 1 to 16"},
    {{"--scale", "4294967300"}, "--scale takes a number from 1 to 16"},
    {{"--volume"}, "--volume needs a number"},
    {{"--volume", "-1"}, "--volume takes a number from 0 to 100"},
    {{"--volume", "101"}, "--volume takes a number from 0 to 100"},
    {{"--volume", "50%"}, "--volume takes a number from 0 to 100"},
    {{"--data"}, "--data needs a folder"},
    {{"--data", ""}, "--data needs a folder"},
    {{"--record"}, "--record needs a file name"},
    {{"--record", ""}, "--record needs a file name"},
    {{"--replay"}, "--replay needs a file name"},
    {{"--replay", ""}, "--replay needs a file name"},
    {{"--replay", "a.rec", "--headless", "--output"}, "--output needs a directory"},
    {{"--output"}, "--output needs a directory"},
    {{"--record", "a.rec", "--replay", "b.rec"}, "--record and --replay exclude each other"},
    {{"--headless"}, "--headless needs --replay"},
    {{"--headless", "--output", "out"}, "--headless needs --replay"},
    {{"--output", "out"}, "--output needs --replay and --headless"},
    {{"--replay", "a.rec", "--output", "out"}, "--output needs --replay and --headless"},
    {{"--verdict"}, "--verdict needs --replay and --headless"},
    {{"--replay", "a.rec", "--verdict"}, "--verdict needs --replay and --headless"},
    {{"--replay", "a.rec", "--headless", "--verdict", "--output", "out"},
     "--verdict writes no files: no --output"},
    {{"--runs", "--record", "a.rec"}, "--runs lists the kept runs: no --record, --replay or --submit with it"},
    {{"--replay", "a.rec", "--runs"}, "--runs lists the kept runs: no --record, --replay or --submit with it"},
    {{"--runs", "--submit", "a.rec", "--name", "A"},
     "--runs lists the kept runs: no --record, --replay or --submit with it"},
    {{"--submit"}, "--submit needs a file name"},
    {{"--submit", ""}, "--submit needs a file name"},
    {{"--name"}, "--name needs a name"},
    {{"--server"}, "--server needs an address"},
    {{"--submit", "a.rec"}, "--submit needs --name NAME"},
    {{"--submit", "a.rec", "--name", ""}, "--name needs a name"},
    {{"--name", "ACE"}, "--name needs --submit"},
    {{"--server", "http://h"}, "--server needs --submit"},
    {{"--submit", "a.rec", "--name", "A", "--record", "b.rec"}, "--submit sends a run: no --record or --replay with it"},
    {{"--submit", "a.rec", "--name", "A", "--replay", "b.rec"}, "--submit sends a run: no --record or --replay with it"},
    {{"--submit", "a.rec", "--name", "A", "--server", "hall.example.org"},
     "--server takes the address of a server: http://HOST[:PORT] or https://HOST[:PORT]"},
    {{"--submit", "a.rec", "--name", "A", "--server", "http://"},
     "--server takes the address of a server: http://HOST[:PORT] or https://HOST[:PORT]"},
    {{"--submit", "a.rec", "--name", "A", "--server", "ftp://hall.example.org"},
     "--server takes the address of a server: http://HOST[:PORT] or https://HOST[:PORT]"},
    // The first fault found is the one told.
    {{"--scale", "0", "--bogus"}, "--scale takes a number from 1 to 16"},
    {{"--bogus", "--scale", "0"}, "unknown option --bogus"},
    {{"--headless", "--scale"}, "--scale needs a number"},
};

TEST(OptionsTest, EveryRefusalSaysWhyInOneLine) {
  for (const Refused& c : kRefused) {
    SCOPED_TRACE(Joined(c.arguments));
    Options options;
    // Only the message is checked; what a refused command line leaves in `options` is not.
    EXPECT_EQ(ParseOptions(c.arguments, options), c.error);
  }
  // Compares the whole argument list, unlike the search in the test above. {"--output"} therefore
  // needs its own case, although a longer one also ends in --output without its argument.
  auto refused = [](const Arguments& arguments) {
    return std::any_of(std::begin(kRefused), std::end(kRefused),
                       [&](const Refused& c) { return c.arguments == arguments; });
  };
  // Each option's own refusals are among the cases: its argument missing,
  // and a number just outside either end of its range.
  for (const OptionSpec& option : OptionList()) {
    const std::string name(option.name);
    // Options that take nothing have no argument to miss. For the others the case must be the name
    // alone.
    if (option.takes != Takes::Nothing) {
      EXPECT_TRUE(refused({name})) << name << " without its argument";
    }
    if (option.takes == Takes::Number) {
      // The numbers come from the option's own range: for --scale, 1 to 16, the cases needed are
      // "0" and "17"; for --volume, 0 to 100, they are "-1" and "101". Widening a range therefore
      // asks for new cases in kRefused.
      EXPECT_TRUE(refused({name, std::to_string(option.low - 1)})) << name << " below its range";
      EXPECT_TRUE(refused({name, std::to_string(option.high + 1)})) << name << " above its range";
    }
  }
  // The rules on combinations are matched by their message alone, whatever arguments bring it
  // about, so a new rule needs at least one case that ends in its error.
  for (const OptionRule& rule : OptionRules()) {
    const bool tried = std::any_of(std::begin(kRefused), std::end(kRefused),
                                   [&](const Refused& c) { return c.error == rule.error; });
    EXPECT_TRUE(tried) << rule.error;
  }
}

// The path starts at ORV_SOURCE_DIR, joined to the rest as a string literal when compiling, so the
// test reads the source tree's file from whatever folder it is run in.
usage::UsageText GamesUsageText() {
  std::ifstream in(ORV_SOURCE_DIR "/dist/usage.txt");
  std::ostringstream all;
  all << in.rdbuf();
  return usage::ParseUsage(all.str());
}

// The usage text's OPTIONS section has an entry for each option of the
// list, with the same argument, and none besides; --help and the manual
// page show each one.
TEST(OptionsTest, TheUsageTextHasAnEntryForEachOptionAndNoOther) {
  const usage::UsageText text = GamesUsageText();
  const auto section = std::find_if(text.sections.begin(), text.sections.end(),
                                    [](const usage::Section& s) { return s.title == "OPTIONS"; });
  // An ASSERT, not an EXPECT: the section is dereferenced below, which must not happen with the
  // end iterator.
  ASSERT_NE(section, text.sections.end());
  // As sets, the two are compared without regard to the order of the entries. Blocks without a
  // term are left out, since they name no option.
  std::set<std::string> documented, listed;
  for (const usage::Block& block : section->blocks)
    if (!block.term.empty()) documented.insert(block.term);
  for (const OptionSpec& option : OptionList()) listed.insert(OptionTerm(option));
  // Equality catches both faults: an option with no entry, and an entry whose option is gone or
  // takes another argument.
  EXPECT_EQ(documented, listed);

  const std::string help = usage::HelpText(text);
  // The date is a fixed one, so the page does not depend on the day the test runs.
  const std::string page = usage::ManualPage(text, "1", "2026-01-01");
  for (const OptionSpec& option : OptionList()) {
    const std::string term = OptionTerm(option);
    // The term must start a line, indented by two spaces, so a mention within a sentence does not
    // count. The space or line end after it keeps a longer term that merely begins the same from
    // passing for it.
    EXPECT_TRUE(help.find("\n  " + term + " ") != std::string::npos ||
                help.find("\n  " + term + "\n") != std::string::npos)
        << term << " in --help:\n" << help;
    // Builds the start of the option's entry in roff: a .TP line, then the name in bold with each
    // hyphen escaped, so --scale is looked for as \-\-scale. The \fR that ends the bold must
    // follow the name directly, so the argument is not part of the search.
    std::string roff = ".TP\n\\fB";
    for (char c : option.name) roff.append(c == '-' ? "\\-" : std::string(1, c));
    EXPECT_NE(page.find(roff + "\\fR"), std::string::npos) << term << " in the manual page";
  }
}

}  // namespace
}  // namespace orv
