// The usage text (dist/usage.txt) read and written as --help and as the
// manual page: the same entries in both, each in its own form.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tools/usagegen/usage_text.h"

namespace orv {
namespace {

using usage::ParseUsage;

// One sample feeds three tests, so a changed line here moves the expected block counts, the help
// text and the manual page together. It holds a comment, a section for the manual only, a
// paragraph opening with a dot, a term too wide for its column, an entry with two spellings, and a
// paragraph that follows an entry without a blank line.
const std::string kSource =
    "# a comment\n"
    "name orvantis\n"
    "summary an arcade space shooter\n"
    "synopsis orvantis [options]\n"
    "\n"
    "=man DESCRIPTION\n"
    "First paragraph,\n"
    "in two lines.\n"
    "\n"
    ".dot and 'quote at the start\n"
    "= OPTIONS\n"
    "- --scale N\n"
    "  a window of N x 320 by N x 240 pixels, which is a long text that needs more than one line\n"
    "- --a-very-long-option-name\n"
    "  short\n"
    "- --help, -h\n"
    "  this text\n"
    "with --replay, a back\\slash and single-player\n";

TEST(UsageTextTest, TheSourceGivesFieldsSectionsEntriesAndParagraphs) {
  const usage::UsageText text = ParseUsage(kSource);
  EXPECT_EQ(text.name, "orvantis");
  EXPECT_EQ(text.synopsis, "orvantis [options]");
  ASSERT_EQ(text.sections.size(), 2u);
  EXPECT_EQ(text.sections[0].title, "DESCRIPTION");
  EXPECT_TRUE(text.sections[0].man_only);
  // The blank line makes the second block; the line break inside the first paragraph becomes one
  // space.
  ASSERT_EQ(text.sections[0].blocks.size(), 2u);
  EXPECT_EQ(text.sections[0].blocks[0].text, "First paragraph, in two lines.");
  EXPECT_FALSE(text.sections[1].man_only);
  // Entries and paragraphs share one list in source order: three entries, then the closing line,
  // which ends the last entry because it is not indented. An empty term tells a paragraph from an
  // entry.
  ASSERT_EQ(text.sections[1].blocks.size(), 4u);
  EXPECT_EQ(text.sections[1].blocks[0].term, "--scale N");
  EXPECT_EQ(text.sections[1].blocks[2].term, "--help, -h");
  EXPECT_EQ(text.sections[1].blocks[3].term, "");  // a paragraph right after an entry
}

TEST(UsageTextTest, AFaultySourceIsRefusedWithItsLine) {
  // Messages are compared whole. A fault tied to one line carries its number, counted from 1;
  // missing fields and an entry without text are reported without one.
  const struct {
    std::string source, error;
  } cases[] = {
      {"name x\nsummary y\nsynopsis z\n= A\n  indented\n", "line 5: an indented line belongs under an entry (- TERM)"},
      {"name x\nsummary y\nsynopsis z\n= A\ncaf\xc3\xa9\n", "line 5: only printable ASCII may be used"},
      {"name x\nversion 2\n", "line 2: unknown field \"version\" (name, summary or synopsis)"},
      {"name x\nsummary y\n= A\n", "name, summary and synopsis must all be given"},
      {"name x\nsummary y\nsynopsis z\n= A\n- --flag\n", "the entry \"--flag\" has no text"},
      {"name x\nsummary y\nsynopsis z\n=\n", "line 4: a section needs a title"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    try {
      ParseUsage(c.source);
      // Reached only if nothing was thrown. The failure is not fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << "accepted";
    } catch (const usage::UsageError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

TEST(UsageTextTest, HelpHasTwoColumnsWithin79AndLeavesOutTheManualsOwnSections) {
  // Entry texts start after 20 characters: "--scale N" takes 2 + 9 and is padded with 9 blanks,
  // while the 25-character option overruns the column and puts its text on the next line. The
  // first line of the --scale text ends at exactly 79 (20 + 59), so "that" has to wrap.
  EXPECT_EQ(usage::HelpText(ParseUsage(kSource)),
            "Usage: orvantis [options]\n"
            "An arcade space shooter.\n"
            "\n"
            "Options:\n"
            "  --scale N         a window of N x 320 by N x 240 pixels, which is a long text\n"
            "                    that needs more than one line\n"
            "  --a-very-long-option-name\n"
            "                    short\n"
            "  --help, -h        this text\n"
            "\n"
            "  with --replay, a back\\slash and single-player\n");
}

TEST(UsageTextTest, TheManualPageEscapesWhatTheManMacrosWouldTakeOtherwise) {
  const std::string page = usage::ManualPage(ParseUsage(kSource), "1.2.3", "2026-12-24");
  // Fragments are searched for one by one, so their order on the page is not checked. A leading
  // dot would be read as a request, hence the \&; option dashes become \- while the hyphen in
  // "single-player" stays plain.
  for (const char* line : {
           ".TH ORVANTIS 6 2026-12-24 \"Orvantis 1.2.3\" \"Games\"\n",
           ".SH NAME\norvantis \\- an arcade space shooter\n",
           ".SH SYNOPSIS\n\\fBorvantis\\fR [\\fIoptions\\fR]\n",
           ".SH \"DESCRIPTION\"\nFirst paragraph, in two lines.\n.PP\n\\&.dot and 'quote at the start\n",
           ".TP\n\\fB\\-\\-scale\\fR \\fIN\\fR\na window of",
           ".TP\n\\fB\\-\\-a\\-very\\-long\\-option\\-name\\fR\nshort\n",
           // Both spellings of an option in bold, not the second as its argument.
           ".TP\n\\fB\\-\\-help\\fR, \\fB\\-h\\fR\nthis text\n",
           "\nwith \\-\\-replay, a back\\eslash and single-player\n",
       })
    EXPECT_NE(page.find(line), std::string::npos) << line << "\nin:\n" << page;
  // A section's first paragraph follows its heading directly.
  EXPECT_EQ(page.find(".SH \"DESCRIPTION\"\n.PP"), std::string::npos);
}

TEST(UsageTextTest, TheGamesUsageTextReadsAndItsHelpFitsTheTerminal) {
  std::ifstream in(ORV_SOURCE_DIR "/dist/usage.txt");
  std::ostringstream all;
  all << in.rdbuf();
  const std::string help = usage::HelpText(ParseUsage(all.str()));
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  // The line break and two blanks pin the term to the start of an entry, so a mention within a
  // text does not count. The blank after it also requires the text to begin on the same line.
  for (const char* option : {"--data DIR", "--version", "--help, -h", "--replay FILE", "--headless"})
    EXPECT_NE(help.find("\n  " + std::string(option) + " "), std::string::npos) << option;
}

}  // namespace
}  // namespace orv
