// The verdict of a replay through the real binary: runs scripted on the
// headless host and recorded, then `orvantis --replay FILE --headless
// --verdict` in an empty folder of its own: the JSON of a run that counts
// (every game with its score, level, kills, bombs, length and the name
// typed, and how the run ended), each refusal with its reason and exit
// status 3, and exit status 1 where the data folder is not this build's.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/headless/headless_host.h"
#include "platform/journal/recorder.h"
#include "platform/journal/recording.h"
#include "program/program.h"
#include "tests/support/high_scores.h"
#include "tests/support/recorded_run.h"
#include "tests/support/scripted_game.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

struct Command {
  int status;
  std::string out, err;
};

// The data files as the build ships them, a player's folder of their own
// with a blank hall of fame (so that every game's score enters it) for the
// recorded runs, and an empty folder for the verdict.
class VerdictTest : public ::testing::Test {
 protected:
  VerdictTest() {
    data_.CopyShippedFiles();
    played_.CopyShippedFiles();
    played_.Write("highscre.dat", BlankHighScores());
  }

  // Records the run of `script` played in the player's folder.
  std::string Record(const std::function<void(HeadlessHost&)>& script) {
    RecordRunOf(script, played_.path(), recording_);
    return played_.Read(recording_.filename());
  }

  // The verdict on `recording`, given by the binary in the empty folder,
  // for a user of a home folder of its own, on the shipped data.
  Command Verdict(const std::string& recording) {
    played_.Write(recording_.filename(), recording);
    const std::string command = "cd '" + work_.path().string() + "' && HOME='" +
                                home_.path().string() + "' XDG_DATA_HOME= XDG_CONFIG_HOME= '" +
                                ORV_GAME_DIR "/orvantis' --replay '" + recording_.string() +
                                "' --headless --verdict --data '" + data_.path().string() +
                                "' 2>'" + home_.path().string() + "/stderr.txt'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(work_.Names().empty()) << "the verdict wrote into its folder";
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, home_.Read("stderr.txt")};
  }

  // The verdict on `recording`, which must be refused with `reason`.
  void ExpectRefused(const std::string& recording, const std::string& reason) {
    const Command verdict = Verdict(recording);
    EXPECT_EQ(verdict.status, 3) << verdict.err;
    EXPECT_EQ(verdict.out, "{\"refused\": \"" + reason + "\"}\n");
    EXPECT_EQ(verdict.err, "");
  }

  TempDir data_, played_, work_, home_;
  fs::path recording_ = played_.path() / "run.rec";
};

TEST_F(VerdictTest, ARunOfTwoGamesGivesEachGameWithItsNameAndHowTheRunEnded) {
  const Command verdict = Verdict(Record(ScriptTwoGames));
  EXPECT_EQ(verdict.status, 0) << verdict.err;
  EXPECT_EQ(verdict.out,
            "{\"format\": 3, \"game\": \"" + std::string(GameVersion()) +
                "\", \"games\": ["
                "{\"score\": 10, \"level\": 1, \"kills\": 2, \"bombs\": 1, \"seconds\": 6.6, "
                "\"name\": \"ACE\"}, "
                "{\"score\": 20, \"level\": 1, \"kills\": 4, \"bombs\": 2, \"seconds\": 6.5, "
                "\"name\": \"Q\\\"\\\\ \u00e9\"}], "
                "\"ended\": \"program\"}\n");
  EXPECT_EQ(verdict.err, "");
}

// A game ended at once with Esc, its score of 0 entered as "ACE" when the
// table has room for it; `then` goes on from the hall of fame.
void ScriptAGameThen(HeadlessHost& host, bool enters, const std::function<void()>& then) {
  host.PressAt(4 * kSecond, keys::Space);
  host.Press(keys::Enter);
  host.Press(keys::Space);
  host.PressAfter(3 * kSecond, keys::Esc);
  if (enters) {
    host.Type("ACE");
    host.Press(keys::Enter);
  }
  then();
}

HostEvent Closed() {
  HostEvent e;
  e.kind = HostEvent::Kind::Quit;
  return e;
}

TEST_F(VerdictTest, ARunEndsAsTheProgramWentOnItsEndTheWindowClosedOrTheErrorScreen) {
  const std::string game =
      "{\"score\": 0, \"level\": 1, \"kills\": 0, \"bombs\": 0, \"seconds\": 2.4";
  struct Case {
    const char* what;
    std::function<void()> prepare;  // the player's folder before the run
    bool enters;
    std::function<void(HeadlessHost&)> then;
    std::string games, ended;
  };
  const Case cases[] = {
      {"the window closed in the menu, after a game that entered no name",
       [&] { played_.Write("highscre.dat", BlankNamesHighScores(32767)); }, false,
       [](HeadlessHost& host) { host.EventAfter(kSecond, Closed()); }, game + "}",
       "\"ended\": \"quit\""},
      {"the hall of fame cannot be saved: error 61 after the name",
       [&] { fs::permissions(played_.path() / "highscre.dat", fs::perms::owner_read); }, true,
       [](HeadlessHost&) {},  // the error screen ends the program
       game + ", \"name\": \"ACE\"}", "\"ended\": \"error\", \"error\": 61"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    played_.Remove("highscre.dat");
    played_.Write("highscre.dat", BlankHighScores());
    c.prepare();
    const Command verdict = Verdict(Record([&](HeadlessHost& host) {
      ScriptAGameThen(host, c.enters, [&] { c.then(host); });
    }));
    EXPECT_EQ(verdict.status, 0) << verdict.err;
    EXPECT_EQ(verdict.out, "{\"format\": 3, \"game\": \"" + std::string(GameVersion()) +
                               "\", \"games\": [" + c.games + "], " + c.ended + "}\n");
  }
}

// Where the first line of `text` that starts with `word` begins.
size_t LineStart(const std::string& text, const std::string& word) {
  return text.starts_with(word) ? 0 : text.find("\n" + word) + 1;
}

// That line, without its line end.
std::string LineOf(const std::string& text, const std::string& word) {
  const size_t at = LineStart(text, word);
  return text.substr(at, text.find('\n', at) - at);
}

// The text with that line replaced by `line`.
std::string WithLine(const std::string& text, const std::string& word, const std::string& line) {
  const size_t at = LineStart(text, word);
  return text.substr(0, at) + line + text.substr(text.find('\n', at));
}

TEST_F(VerdictTest, ARunIsRefusedWithItsReasonWhenItIsNotOneOfThisBuildsGame) {
  const std::string run = Record([](HeadlessHost& host) { ScriptAGameWithAName(host, "ACE"); });
  ASSERT_EQ(Verdict(run).status, 0);
  const size_t end_line = LineStart(run, "end ");
  const std::string from_start = run.substr(LineStart(run, "start "));
  struct Case {
    const char* what;
    std::string recording, reason;
  };
  const Case cases[] = {
      {"another version of the game", WithLine(run, "game ", "game 0.9.0"),
       "the run was played on version 0.9.0 of the game, not on this version (" +
           std::string(GameVersion()) + ")"},
      {"an older format", "orvantis-recording 2\n" + from_start,
       "the run was recorded by an older version of the game (recording format 2); this "
       "version takes format 3"},
      {"a newer format", WithLine(run, "orvantis-recording ", "orvantis-recording 4"),
       "the run was recorded in a format that this version of the game does not know (format 4; "
       "this version takes format 3)"},
      {"cut short between lines", run.substr(0, end_line),
       "the run was cut short: its recording stops before the run ended"},
      {"cut short in its end line", run.substr(0, end_line + 6),
       "the run was cut short: its recording stops before the run ended"},
      {"broken", WithLine(run, "start ", "start soon 0"),
       "the recording is broken: line 3: bad time of day \\\"soon\\\""},
      {"no recording at all", "GIF89a",
       "the recording is broken: this is not an Orvantis recording"},
      {"a file that the game does not read",
       WithLine(run, "read loading.ary",
                "read extra.dat missing\n" + LineOf(run, "read loading.ary")),
       "the run read a file extra.dat that this build does not ship"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(c.recording, c.reason);
  }
}

TEST_F(VerdictTest, ARunOnOtherDataFilesIsRefusedButThePlayersOwnFilesMayDiffer) {
  // The run of a hall of fame of the player's own (blank), which reads its
  // background as its game wrote it, counts.
  ASSERT_NE(played_.Read("highscre.dat"), data_.Read("highscre.dat"));
  const Command own =
      Verdict(Record([](HeadlessHost& host) { ScriptAGameWithAName(host, "ACE"); }));
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_NE(own.out.find("\"name\": \"ACE\""), std::string::npos) << own.out;

  struct Case {
    const char* file;
    std::string from, to;  // the first `from` in the file becomes `to`; none: the file is removed
    std::string reason;
  };
  const Case cases[] = {
      {"ships.ary", "3840", "3841",
       "the run read a ships.ary that is not the one this build ships"},
      {"setup.dat", "128", "100", "the run read a setup.dat that is not the one this build ships"},
      // The intro's first picture: the run ends on the error screen (53).
      {"tamvelin.gra", "", "", "the run did not find the tamvelin.gra that this build ships"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string shipped = played_.Read(c.file);
    if (c.from.empty()) {
      played_.Remove(c.file);
    } else {
      std::string changed = shipped;
      ASSERT_NE(changed.find(c.from), std::string::npos);
      changed.replace(changed.find(c.from), c.from.size(), c.to);
      played_.Write(c.file, changed);
    }
    ExpectRefused(Record([&](HeadlessHost& host) {
                    if (!c.from.empty()) ScriptAGameWithAName(host, "ACE");
                  }),
                  c.reason);
    played_.Write(c.file, shipped);
  }
}

TEST_F(VerdictTest, ARunOfNoWholeGameOrThatGoesOtherwiseThanRecordedIsRefused) {
  ExpectRefused(Record(ScriptQuitAtOnce), "the run played no game");
  ExpectRefused(Record([](HeadlessHost& host) {
                  host.PressAt(4 * kSecond, keys::Space);
                  host.Press(keys::Enter);
                  host.Press(keys::Space);
                  host.EventAfter(2 * kSecond, Closed());  // in the middle of the game
                }),
                "the run ended before its game was over");

  // The first keys a little later than recorded: the run goes otherwise.
  const std::string run = Record([](HeadlessHost& host) { ScriptAGameWithAName(host, "ACE"); });
  const size_t keys = run.find("\nkeys ") + 1;
  const size_t clock = run.find(' ', keys + 5) + 1;
  const size_t clock_end = run.find(' ', clock);
  const std::string later = run.substr(0, clock) +
                            std::to_string(std::stoll(run.substr(clock, clock_end - clock)) + 1) +
                            run.substr(clock_end);
  const Command verdict = Verdict(later);
  EXPECT_EQ(verdict.status, 3);
  EXPECT_TRUE(verdict.out.starts_with(
      "{\"refused\": \"the run does not replay as recorded: the run no longer matches the "
      "recording at step "))
      << verdict.out;
}

// Not the run's fault: the game's own data folder is not this build's, or
// the recording cannot be read. No JSON, status 1; wrong options, 2.
TEST_F(VerdictTest, NoVerdictWhereTheDataIsNotThisBuildsOrTheFileCannotBeRead) {
  const std::string run = Record([](HeadlessHost& host) { ScriptAGameWithAName(host, "ACE"); });
  data_.Write("tamvelin.gra", data_.Read("presents.gra"));
  const Command other_data = Verdict(run);
  EXPECT_EQ(other_data.status, 1);
  EXPECT_EQ(other_data.out, "");
  EXPECT_EQ(other_data.err, "orvantis: no verdict can be given: the data folder " +
                                data_.path().string() +
                                " does not hold the tamvelin.gra that this build ships\n");

  struct Case {
    std::string arguments;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"--replay missing.rec --headless --verdict", 1,
       "orvantis: missing.rec: cannot be read (it is missing or no regular file)\n"},
      {"--replay run.rec --verdict", 2,
       "orvantis: --verdict needs --replay and --headless\n"
       "orvantis: see orvantis --help for the options\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::string command = "cd '" + work_.path().string() + "' && HOME='" +
                                home_.path().string() + "' '" ORV_GAME_DIR "/orvantis' " +
                                c.arguments + " 2>'" + home_.path().string() +
                                "/stderr.txt' >/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status);
    EXPECT_EQ(home_.Read("stderr.txt"), c.err);
  }
}

}  // namespace
}  // namespace orv
