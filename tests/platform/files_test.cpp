// Sequential files through the machine: channels, items read and written,
// and the replacement of a file only once its new contents are written.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <limits>
#include <random>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/error_of.h"
#include "tests/support/rig.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Every test runs in a fresh temporary directory.
class FilesTest : public ::testing::Test {
 protected:
  // Declared before the rig, so the directory is there before the machine is built and is removed
  // only after the machine is gone.
  TempDir dir_;
  Rig rig;
  Machine& machine = rig.machine;
};

// One read: 'i' a 16-bit integer, 'f' single precision, 's' a string;
// the value expected, or the error.
struct Read {
  // The expected value is kept as text whatever the kind, so one table can mix integers, singles
  // and strings; the test converts it back by kind. An error of 0 means that the read succeeds.
  char kind;
  std::string value;
  int error = 0;
};
Read Int(int v) { return {'i', std::to_string(v)}; }
Read Single(const char* v) { return {'f', v}; }
Read Text(const char* v) { return {'s', v}; }
Read Fails(char kind, int error) { return {kind, "", error}; }

// A file's whole contents and the reads made on it in order, all through one open channel, so each
// read starts where the one before stopped.
struct ReadCase {
  const char* what;
  std::string bytes;
  std::vector<Read> reads;
};

TEST_F(FilesTest, ReadItemTakesNumbersAndStringsAsTheyStand) {
  const std::string many_zeros(10000, '0');
  // An item takes one separator with it, a comma or a line end, together with the blanks around
  // it. So "1,,2" has an empty item in the middle, read as 0 by a number and as "" by a string,
  // while a single line end at the end of the file adds no item. A number that overflows is
  // consumed too: after four errors 6 the 7 is still read.
  const ReadCase cases[] = {
      {"numbers between blanks", " 4225  4489 -12 ", {Int(4225), Int(4489), Int(-12), Fails('i', 62)}},
      {"commas and CR LF", "1,2\r\n3 , 4\r\n", {Int(1), Int(2), Int(3), Int(4), Fails('i', 62)}},
      {"an empty field", "1,,2", {Int(1), Int(0), Int(2)}},
      {"an empty line is an empty item", "1\r\n\r\n2", {Int(1), Int(0), Int(2), Fails('i', 62)}},
      {"lone LF and empty lines", "5\n\n\r\n \r\n6\n",
       {Int(5), Int(0), Single("0"), Int(0), Int(6), Fails('i', 62)}},
      {"empty lines between strings", "a\r\n\r\nb\r\n", {Text("a"), Text(""), Text("b"), Fails('s', 62)}},
      {"an empty line at the end", "1\r\n\r\n", {Int(1), Int(0), Fails('i', 62)}},
      {"tabs are blanks", "\t5\t6", {Int(5), Int(6)}},
      {"halves to even", "2.5 3.5 -2.5 1.49 32767.4 -32768.5",
       {Int(2), Int(4), Int(-2), Int(1), Int(32767), Int(-32768)}},
      {"16-bit overflow", "32768 -32769 32767.5 1e5 7",
       {Fails('i', 6), Fails('i', 6), Fails('i', 6), Fails('i', 6), Int(7)}},
      {"exponents", "1.5E3 2d2 -.5e+1 25e-1", {Single("1500"), Single("200"), Single("-5"), Single("2.5")}},
      {"longest numeric prefix", "12abc x -3.5.2 + 1e 7%",
       {Int(12), Int(0), Single("-3.5"), Int(0), Int(1), Int(7)}},
      {"single precision range", "3.4e38 3.5e38 -1e39 1e-50",
       {Single("3.4e38"), Fails('f', 6), Fails('f', 6), Single("0")}},
      {"long digit strings", many_zeros + "1 1" + many_zeros + " ." + many_zeros + "1",
       {Int(1), Fails('f', 6), Single("0")}},
      {"quoted and unquoted strings", "\"Hello, world\" ,  plain text  ,last\r\nnext line\r\n",
       {Text("Hello, world"), Text("plain text"), Text("last"), Text("next line"), Fails('s', 62)}},
      {"empty strings", "1,1,16,\r\n2,\"\"\r\n", {Int(1), Int(1), Int(16), Text(""), Int(2), Text("")}},
      {"a quote without its end stops at the line end", "\"abc\r\n5", {Text("abc"), Int(5)}},
      {"byte 26 ends the file", "7 8\x1a 9 10", {Int(7), Int(8), Fails('i', 62)}},
      {"byte 26 ends a string", "abc\x1a" "def", {Text("abc"), Fails('s', 62)}},
      {"an empty file", "", {Fails('i', 62), Fails('s', 62), Fails('f', 62)}},
      {"only blanks", "   ", {Fails('s', 62)}},
      {"a credit line", "3, 5, 16, \"The crew\"\r\n", {Int(3), Int(5), Int(16), Text("The crew")}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The same name is written anew for each case, which works because channel 1 is closed at the
    // end of the loop.
    dir_.Write("items.dat", c.bytes);
    machine.OpenFile("items.dat", FileMode::Read, 1);
    for (size_t n = 0; n < c.reads.size(); ++n) {
      const Read& r = c.reads[n];
      SCOPED_TRACE(testing::Message() << "read " << n + 1);
      // Start values that no case expects, so a read that reports success but stores nothing is
      // caught.
      int16_t i = -999;
      float f = -999;
      std::string s = "unchanged";
      int error = ErrorOf([&] {
        if (r.kind == 'i') machine.ReadItem(1, i);
        if (r.kind == 'f') machine.ReadItem(1, f);
        if (r.kind == 's') machine.ReadItem(1, s);
      });
      EXPECT_EQ(error, r.error);
      // After an expected error the variable is not looked at, but the loop goes on with the same
      // channel: the reads that follow check where the failed one left it.
      if (r.error) continue;
      if (r.kind == 'i') {
        EXPECT_EQ(i, std::stoi(r.value));
      } else if (r.kind == 'f') {
        // This comparison allows a few units in the last place. Exact rounding is checked in the
        // next test.
        EXPECT_FLOAT_EQ(f, std::strtof(r.value.c_str(), nullptr));
      } else {
        EXPECT_EQ(s, r.value);
      }
    }
    machine.CloseFile(1);
  }
}

// A number item is read from its whole digit string and rounded once, to
// the nearest single (halves to even): the 39 digits of the point halfway
// above the largest single overflow, one less reads as the largest single;
// a halfway point between two singles rounds to the even one unless a digit
// that is not zero comes after, however far behind.
TEST_F(FilesTest, ANumberIsReadFromAllItsDigitsAndRoundedOnce) {
  const std::string zeros(1000, '0');
  // A single has 24 significant bits, so 1 + 2^-24 lies exactly between 1 and the next single, 1 +
  // 2^-23. Halves to even gives 1.
  const std::string halfway_above_one = "1.000000059604644775390625";  // 1 + 2^-24
  const float largest = std::numeric_limits<float>::max();
  const float above_one = std::nextafter(1.0f, 2.0f);
  struct Case {
    std::string item;
    float value;  // when no error
    int error;
  };
  // The 1000 zeros serve two ends. In front of a number they must not use up room for its digits;
  // behind the halfway point they put the deciding 1 far back, where a reader that keeps a fixed
  // number of digits would miss it and return 1. An exponent or letters after that 1 must not
  // change the result.
  const Case cases[] = {
      {"340282356779733661637539395458142568448", 0, kOverflow},
      {"340282356779733661637539395458142568447", largest, 0},
      {"-3.40282356779733661637539395458142568448E+38", 0, kOverflow},
      {zeros + "340282356779733661637539395458142568447", largest, 0},
      {halfway_above_one, 1.0f, 0},
      {halfway_above_one + zeros + "1", above_one, 0},
      {"-" + halfway_above_one + zeros + "1E0", -above_one, 0},
      {halfway_above_one + zeros + "1abc", above_one, 0},
  };
  for (const Case& c : cases) {
    // Some items are over 1000 characters long, so the trace shows only their start.
    SCOPED_TRACE(c.item.substr(0, 50));
    dir_.Write("number.dat", c.item);
    machine.OpenFile("number.dat", FileMode::Read, 1);
    float value = -999;
    EXPECT_EQ(ErrorOf([&] { machine.ReadItem(1, value); }), c.error);
    if (!c.error) {
      // Compared exactly, since the neighbouring single is the very mistake looked for.
      EXPECT_EQ(value, c.value);
    }
    machine.CloseFile(1);
  }
}

TEST_F(FilesTest, AnyBytesReadToTheEndWithoutHanging) {
  // Every read takes at least one byte or fails with 62, so a file of n
  // bytes is done after at most n + 1 reads, whatever it holds.
  std::mt19937 random(7);
  // The literal is split after \x1a because a hex escape takes all hex digits that follow:
  // "\x1aabc" would be read as one oversized character.
  const std::string alphabet = "0123456789+-.eEdD,\" \t\r\n\x1a" "abc";
  // The fixed seed gives the same 200 files on each run. Even ones draw from the alphabet, which
  // makes numbers, quotes and separators likely; odd ones hold bytes of all values. Sizes run from
  // 0 to 63.
  for (int file = 0; file < 200; ++file) {
    std::string bytes;
    const size_t size = random() % 64;
    for (size_t i = 0; i < size; ++i)
      bytes += (file % 2) ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
    dir_.Write("noise.dat", bytes);
    machine.OpenFile("noise.dat", FileMode::Read, 1);
    int reads = 0, error = 0;
    // The bound on the reads is there for a reader that stops making progress: the loop then ends
    // without error 62, and the check after it names the file.
    while (error != kInputPastEnd && reads <= static_cast<int>(size) + 1) {
      int16_t i;
      float f;
      std::string s;
      error = ErrorOf([&] {
        // The count goes up before the read can throw, so failed reads count as well and the three
        // kinds keep taking turns.
        switch (reads++ % 3) {
          case 0: machine.ReadItem(1, i); break;
          case 1: machine.ReadItem(1, f); break;
          default: machine.ReadItem(1, s); break;
        }
      });
      EXPECT_TRUE(error == 0 || error == kOverflow || error == kInputPastEnd) << error;
    }
    EXPECT_EQ(error, kInputPastEnd) << "file " << file;
    EXPECT_TRUE(machine.AtEndOfFile(1));
    machine.CloseFile(1);
  }
}

TEST_F(FilesTest, AStringKeepsAtMostTheLongestStringThereIs) {
  // Only the first 32767 characters are kept, but the whole item is consumed: the next read gets
  // "end", not the rest of the x's.
  dir_.Write("long.dat", std::string(100000, 'x') + ",end");
  machine.OpenFile("long.dat", FileMode::Read, 1);
  std::string s;
  machine.ReadItem(1, s);
  EXPECT_EQ(s.size(), 32767u);
  machine.ReadItem(1, s);
  EXPECT_EQ(s, "end");
}

TEST_F(FilesTest, AtEndOfFileAfterTheLastItemAndAtByte26) {
  dir_.Write("a.dat", "1, 2\r\n");
  dir_.Write("b.dat", "5 \x1a junk");
  machine.OpenFile("a.dat", FileMode::Read, 1);
  // Two channels are open at once, and each keeps its own place: reading file 1 to its end leaves
  // file 2 at its start.
  machine.OpenFile("b.dat", FileMode::Read, 2);
  int16_t v;
  machine.ReadItem(1, v);
  EXPECT_FALSE(machine.AtEndOfFile(1));
  machine.ReadItem(1, v);
  EXPECT_TRUE(machine.AtEndOfFile(1));  // the line end went with the item
  EXPECT_FALSE(machine.AtEndOfFile(2));
  machine.ReadItem(2, v);
  // Byte 26 counts as the end even with the blank before it and more bytes behind it.
  EXPECT_TRUE(machine.AtEndOfFile(2));
}

TEST_F(FilesTest, ChannelsAndModesAreChecked) {
  dir_.Write("there.dat", "1");
  fs::create_directory("folder");
  // Opening a named pipe to read normally waits for a writer. No one writes to this one, so a
  // machine that simply opened it would hang here instead of giving 53.
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  struct Case {
    const char* what;
    std::function<void()> act;
    int error;
  };
  // The order matters, as the cases share one machine. Channel 4 is left open for reading by the
  // case that opens it twice, and the next case writes to it; channel 5 is left open for writing,
  // and the last case asks for its end.
  const Case cases[] = {
      {"channel 0", [&] { machine.OpenFile("there.dat", FileMode::Read, 0); }, 52},
      {"channel 256", [&] { machine.OpenFile("there.dat", FileMode::Read, 256); }, 52},
      {"a missing file", [&] { machine.OpenFile("missing.dat", FileMode::Read, 1); }, 53},
      {"a directory", [&] { machine.OpenFile("folder", FileMode::Read, 1); }, 53},
      {"a named pipe", [&] { machine.OpenFile("pipe", FileMode::Read, 1); }, 53},
      {"an empty name", [&] { machine.OpenFile("", FileMode::Read, 1); }, 53},
      {"reading a closed channel", [&] { int16_t v; machine.ReadItem(3, v); }, 52},
      {"end of a closed channel", [&] { machine.AtEndOfFile(3); }, 52},
      {"writing a closed channel", [&] { machine.WriteItem(3, int16_t{1}); }, 52},
      {"closing a closed channel", [&] { machine.CloseFile(3); }, 0},
      {"opening an open channel", [&] {
         // This first open succeeds, and the second gives the 52. That the channel stays open for
         // reading shows in the 54 of the next case.
         machine.OpenFile("there.dat", FileMode::Read, 4);
         machine.OpenFile("there.dat", FileMode::Read, 4);
       }, 52},
      {"writing a channel open for reading", [&] { machine.WriteItem(4, 1.5f); }, 54},
      {"reading a channel open for writing", [&] {
         machine.OpenFile("out.dat", FileMode::Write, 5);
         std::string s;
         machine.ReadItem(5, s);
       }, 54},
      {"end of a channel open for writing", [&] { machine.AtEndOfFile(5); }, 54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf(c.act), c.error);
  }
}

TEST_F(FilesTest, WriteItemWritesTheNumberFormatWithATrailingBlank) {
  machine.OpenFile("out.dat", FileMode::Write, 1);
  machine.WriteItem(1, int16_t{4225});
  machine.WriteItem(1, int16_t{-12});
  machine.WriteItem(1, int16_t{0});
  machine.WriteItem(1, 0.5f);
  machine.WriteItem(1, 1234567.0f);
  EXPECT_FALSE(fs::exists("out.dat"));  // written when the channel closes
  machine.CloseFile(1);
  // A number that is not negative starts with a blank in the place of the sign, and each number
  // ends with one. So two blanks stand before 0, .5 and 1234567 but only one before -12, and 0.5
  // loses its leading zero.
  EXPECT_EQ(dir_.Read("out.dat"), " 4225 -12  0  .5  1234567 ");
}

TEST_F(FilesTest, WrittenItemsReadBackAsTheyWere) {
  const std::vector<int16_t> values = {32767, -32768, 1024, 0, 30625, 250};
  machine.OpenFile("round.dat", FileMode::Write, 1);
  // Written as singles and read back as integers. A single holds all 16-bit values exactly, so
  // nothing may be lost, not even at the two ends of the range.
  for (int16_t v : values) machine.WriteItem(1, static_cast<float>(v));
  machine.CloseFile(1);
  machine.OpenFile("round.dat", FileMode::Read, 1);
  for (int16_t expected : values) {
    int16_t v = 0;
    machine.ReadItem(1, v);
    EXPECT_EQ(v, expected);
  }
  // The blank written after the last number does not count as a further item.
  EXPECT_TRUE(machine.AtEndOfFile(1));
}

TEST_F(FilesTest, AChannelLeftOpenIsDiscardedAndTheOldFileStays) {
  // Two ways to leave a channel open: the machine is destroyed at the end of the block, or the
  // program ends, which EndProgram reports by throwing ProgramEnd. Neither may replace the old
  // file, since only CloseFile does that.
  dir_.Write("highscre.dat", "old");
  {
    Rig other;
    other.machine.OpenFile("highscre.dat", FileMode::Write, 1);
    other.machine.WriteItem(1, int16_t{1});
  }
  EXPECT_EQ(dir_.Read("highscre.dat"), "old");
  machine.OpenFile("highscre.dat", FileMode::Write, 1);
  machine.WriteItem(1, int16_t{1});
  EXPECT_THROW(machine.EndProgram(), ProgramEnd);
  EXPECT_EQ(dir_.Read("highscre.dat"), "old");
}

// Writes a long new high-score file over the old one while `fault` makes
// writing fail; the old file must stay as it was, with nothing beside it.
void ExpectFailedReplaceKeepsOldFile(Machine& machine, const std::function<void()>& fault,
                                     const std::function<void()>& undo) {
  std::ofstream("highscre.dat", std::ios::binary) << "old";
  machine.OpenFile("highscre.dat", FileMode::Write, 1);
  // Each item is " 30625 ", 7 bytes, so 147 of them make 1029, far more than the 100-byte limit
  // one of the callers sets.
  for (int i = 0; i < 147; ++i) machine.WriteItem(1, 30625.0f);
  // The fault starts only now: items are held until the channel closes, so CloseFile is the call
  // that meets it.
  fault();
  int error = 0;
  try {
    machine.CloseFile(1);
  } catch (const RuntimeError& e) {
    error = e.number();
  }
  // Undone before the first check, so that the file and directory can be read normally and the
  // fault does not outlast this function.
  undo();
  EXPECT_EQ(error, kDiskFull);
  std::ifstream in("highscre.dat", std::ios::binary);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "old");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
  // The old file must be the only name left, so a failed save also has to remove the new file it
  // had begun.
  EXPECT_EQ(names, std::vector<std::string>{"highscre.dat"});
  // The channel is closed all the same.
  EXPECT_NO_THROW(machine.OpenFile("highscre.dat", FileMode::Read, 1));
}

TEST_F(FilesTest, AReadOnlyDirectoryKeepsTheOldFileAndGives61) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write into a read-only directory";
  // Without write permission no new file can be made in the directory, so the save fails before a
  // byte is written. Reading and entering stay allowed.
  ExpectFailedReplaceKeepsOldFile(
      machine, [&] { fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec); },
      [&] { fs::permissions(dir_.path(), fs::perms::owner_all); });
}

TEST_F(FilesTest, AShortWriteKeepsTheOldFileAndGives61) {
  // A file size limit holds for every user: writing beyond it fails.
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  // Writing beyond the limit also raises SIGXFSZ, which would end the test process. Ignored, it
  // leaves just the failed write for the store to report.
  auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  ExpectFailedReplaceKeepsOldFile(
      machine,
      [&] {
        rlimit small = saved;
        // Only the soft limit is lowered. The hard limit stays, so the saved value can be set
        // again without special rights.
        small.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &small);
      },
      [&] { setrlimit(RLIMIT_FSIZE, &saved); });
  std::signal(SIGXFSZ, previous_handler);
}

// A process that ends at once, and is gone by the time this returns.
pid_t GoneProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  // Waiting for the child also clears its entry from the process table, so its number no longer
  // belongs to a process.
  waitpid(child, nullptr, 0);
  return child;
}

// A run killed while it saves leaves the new file behind; the next start
// removes it, and only what such runs left: nothing of a run still going,
// nothing another run has locked, nothing of another name or kind.
TEST(UnfinishedWritesTest, TheNextStartRemovesWhatKilledSavesLeft) {
  TempDir dir;
  dir.Write("highscre.dat", "old table");
  // A save that a file size limit kills half-way (SIGXFSZ ends the process).
  const pid_t killed = fork();
  if (killed == 0) {
    // Set back to the default because an ignored signal is inherited through fork, and the save
    // would then fail instead of being killed.
    std::signal(SIGXFSZ, SIG_DFL);
    // No core file, which could end up in the directory and be counted among the names left.
    rlimit no_core{0, 0}, small{100, 100};
    setrlimit(RLIMIT_CORE, &no_core);
    setrlimit(RLIMIT_FSIZE, &small);
    FileStore().WriteWhole("highscre.dat", std::string(1000, '7'));
    // Reached only if the save was not killed. The process then exits normally, and the check of
    // its status below stops the test.
    _exit(0);
  }
  int status = 0;
  waitpid(killed, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
  std::vector<std::string> left = dir.Names();
  std::erase(left, "highscre.dat");
  ASSERT_EQ(left.size(), 1u);
  // The write got as far as the limit, so the file left behind holds the first 100 of the 1000
  // bytes.
  EXPECT_EQ(dir.Read(left[0]).size(), 100u);

  const std::string gone = std::to_string(GoneProcess());
  const std::string own = std::to_string(getpid());
  // A name to be removed is the target, ".orvantis-", the number of the process, a count and
  // ".tmp". Of the files made here only this first one should go; the others each differ in one
  // point: a process still running, a lock, another naming, a count written 01, a directory and a
  // symbolic link.
  dir.Write("gameback.gra.orvantis-" + gone + "-3.tmp", "left");
  dir.Write("gameback.gra.orvantis-" + own + "-1.tmp", "being written");
  dir.Write("orvantis-001.png.orvantis-" + gone + "-1.tmp", "locked");
  dir.Write("notes.txt.new-" + gone + "-1", "another program's");
  dir.Write("gameback.gra.orvantis-" + gone + "-01.tmp", "not of this naming");
  fs::create_directory("setup.dat.orvantis-" + gone + "-1.tmp");
  fs::create_symlink("highscre.dat", "highscre.dat.orvantis-" + gone + "-2.tmp");
  // A flock lock belongs to this one opening of the file, so it also holds against another opening
  // within the same process. It is kept until after the clean-up has run.
  const int locked = open(("orvantis-001.png.orvantis-" + gone + "-1.tmp").c_str(), O_RDONLY);
  ASSERT_EQ(flock(locked, LOCK_EX), 0);
  // Only the game's own leftovers: of a file the game writes there, made
  // by this user, and no second name of another file.
  dir.Write("notes.txt.orvantis-" + gone + "-1.tmp", "the player's, of a file the game never writes");
  // The name fits in all respects, but the file has two links, so it is kept as the second name of
  // the table.
  fs::create_hard_link("highscre.dat", "orvantis-001.png.orvantis-" + gone + "-2.tmp");
  size_t others = 0;
  // Only root may give a file to another user, so this case is made only then, and the count at
  // the end grows by one.
  if (geteuid() == 0) {
    dir.Write("gameback.gra.orvantis-" + gone + "-4.tmp", "another user's, played as root");
    ASSERT_EQ(chown(("gameback.gra.orvantis-" + gone + "-4.tmp").c_str(), 65534, 65534), 0);
    others = 1;
  }

  // The function passed in says which targets the game writes. It refuses notes.txt, so that
  // leftover stays although its name has the right form and its process is gone.
  const std::vector<std::string> removed =
      FileStore::RemoveUnfinishedWrites(".", [](std::string_view target) {
        return target == "highscre.dat" || target == "gameback.gra" || target == "orvantis-001.png";
      });
  close(locked);
  // The order is checked too: the leftover of gameback.gra comes before that of the killed save.
  EXPECT_EQ(removed, (std::vector<std::string>{"gameback.gra.orvantis-" + gone + "-3.tmp", left[0]}));
  for (const std::string& name : removed) EXPECT_FALSE(dir.Exists(name)) << name;
  EXPECT_EQ(dir.Read("highscre.dat"), "old table");
  // Nine names stay: the table, the file of the running process, the locked one, the two of
  // notes.txt, the one counted 01, the directory, the symbolic link and the hard link.
  EXPECT_EQ(dir.Names().size(), 9u + others);
}

}  // namespace
}  // namespace orv
