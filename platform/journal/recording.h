#pragma once
// Recordings of runs: everything the machine took from outside (journal.h),
// in a small text format, and the reader of that format.
//
// A recording is a text file of lines, each ended by a line feed (a CR LF
// is read as well). A line is a word and its fields, separated by single
// blanks. Numbers are decimal without sign; clocks are nanoseconds of the
// machine's clock, at most 14 days. The counts (step, wait, intake) start at 1 and grow from
// line to line of each kind, and the clocks never go back along the file.
//
//   orvantis-recording 3           the first line: the format, version 3
//                                  (older versions are refused: version 1
//                                  came before the clock read whole
//                                  hundredths, version 2 before a
//                                  recording named the game's version)
//   game VERSION                   the second line: the version of the game
//                                  that made the run (ORV_VERSION: at most
//                                  40 letters, digits and . _ + ~ -)
//   start TIME CLOCK               the third line: the time of day at start
//                                  (seconds since midnight, a decimal
//                                  fraction) and the machine clock at start
//   lag STEP CLOCK                 at step boundary STEP the machine had
//                                  fallen behind the host: the clock jumped
//                                  to CLOCK
//   idle WAIT CLOCK                wait number WAIT (pacing not counted)
//                                  ended by input or a key repeat and set
//                                  the clock to CLOCK
//   keys INTAKE CLOCK EVENT...     the events the host gave at intake number
//                                  INTAKE (every step boundary, and after a
//                                  wait that ended by input), at CLOCK
//   read NAME SIZE HASH [BYTES]    a file read: its size in bytes, its FNV-1a
//                                  64 hash (16 hex digits) and, for a file
//                                  of at most 8192 bytes, its bytes (2 hex
//                                  digits each); of a file larger than the
//                                  machine reads (kFileReadLimit), the part
//                                  it reads
//   read NAME missing              a file that was not there to be read
//   write NAME SIZE HASH           a file written, its size and hash
//   write NAME failed              a write that failed (61)
//   end program STEP               the last line, when the run ended: the
//   end quit STEP                  program ended, or the window was closed,
//                                  at step boundary STEP
//
// EVENT: dSCAN a key went down, uSCAN a key went up (SCAN its PC scan code,
// followed by x when the key sends the extended prefix; a down may end in
// cCODE, the code page 437 character it typed); r every key counts as
// released (the window lost the focus); q the window was closed.
// NAME: letters, digits, '.' and '_' stand for themselves, every other
// byte is written %XX (two hex digits).
//
// A recording without its end line comes from a run that was cut short (a
// crash, a full disk); a last line without its line end is left out. It
// replays up to its last input.
//
// A recording is input from outside, and its reader takes no more memory
// than a run's recording needs: the limits below hold for every recording
// (the recorder stops recording at them, which leaves a recording cut
// short), and anything beyond them is refused.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/host.h"
#include "platform/core/time.h"
#include "platform/files/file_store.h"
#include "platform/journal/journal.h"

namespace orv {

// Files up to this size are kept whole in a recording, larger ones by
// their size and hash.
constexpr size_t kStoredFileLimit = 8192;
// A recording file larger than this is refused.
constexpr size_t kRecordingLimit = 64u << 20;
// Lines of a recording: more than 18 hours of a game with a key held all
// the while (a held key's repeats end a wait 30 times a second).
constexpr size_t kMaxRecordingLines = size_t{1} << 21;
// The longest line: one that keeps a file of kStoredFileLimit bytes, with
// room for its name.
constexpr size_t kMaxLineBytes = 32768;
// Events at one intake; a host gives a few at a time.
constexpr size_t kMaxEventsPerIntake = 256;
// Events in all: two for every key pressed.
constexpr size_t kMaxRecordedEvents = size_t{1} << 22;
// Files read and written: a run reads its data files and writes two files
// a game.
constexpr size_t kMaxRecordedFiles = size_t{1} << 16;

// The most memory that reading a recording of `bytes` bytes takes, beyond
// the bytes themselves.
constexpr size_t RecordingMemoryBound(size_t bytes) { return 7 * bytes + (64u << 10); }

struct RecordedLag {
  uint64_t step = 0;
  Nanos clock = 0;
};

struct RecordedIdle {
  uint64_t idle = 0;
  Nanos clock = 0;
};

struct RecordedIntake {
  uint64_t intake = 0;
  Nanos clock = 0;
  uint32_t first_event = 0;  // its events in Recording::events
  uint32_t events = 0;
};

struct RecordedRead {
  std::string name;
  bool missing = false;
  FileDigest digest;
  std::optional<std::string> bytes;  // a file kept whole
};

struct RecordedWrite {
  std::string name;
  bool failed = false;
  FileDigest digest;
};

struct RecordedEnd {
  JournalEnd end = JournalEnd::Program;
  uint64_t step = 0;
};

struct Recording {
  std::string game;  // the version of the game that made it
  double time_of_day = 0;
  Nanos start_clock = 0;
  std::vector<RecordedLag> lags;
  std::vector<RecordedIdle> idles;
  std::vector<RecordedIntake> intakes;
  std::vector<HostEvent> events;  // those of every intake, one after the other
  std::vector<RecordedRead> reads;
  std::vector<RecordedWrite> writes;
  std::optional<RecordedEnd> end;  // none: the run was cut short
  size_t cut_line = 0;             // the last line, left out for it has no line end; 0: none

  std::vector<HostEvent> EventsOf(const RecordedIntake& intake) const;
};

// A recording that cannot be read, and why ("line 7: ...").
struct BrokenRecording : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A recording in another version of the format than this build's: older
// (made by an older build) or not known (a newer build's).
struct OtherRecordingFormat : BrokenRecording {
  OtherRecordingFormat(const std::string& what, std::string format, bool older)
      : BrokenRecording(what), format(std::move(format)), older(older) {}
  std::string format;  // as the recording gives it, Printable
  bool older;
};

// The version of the format that this build writes and reads.
constexpr int kRecordingFormat = 3;
// The version of the game that this build is (ORV_VERSION), which its
// recordings name.
std::string_view GameVersion();

// Reads a recording from its bytes; throws BrokenRecording. Any bytes at
// all may be given: this is the entry point for fuzzing.
Recording ReadRecording(std::string_view bytes);
// Reads the recording file at `path`; throws BrokenRecording, also when
// the file cannot be read or is larger than kRecordingLimit.
Recording LoadRecording(const std::string& path);

// `text` fit for a message on a terminal: at most its first 40 bytes, then
// "..." when there are more; a byte that is no printable ASCII character,
// and a backslash or a double quote, are written \xNN.
std::string Printable(std::string_view text);
// Printable in double quotes.
std::string Quoted(std::string_view text);

// ---- The lines, as a recorder writes them (each with its line feed) ----
std::string HeaderLine();
std::string GameLine(std::string_view version);
std::string StartLine(double time_of_day, Nanos clock);
std::string LagLine(uint64_t step, Nanos clock);
std::string IdleLine(uint64_t idle, Nanos clock);
std::string KeysLine(uint64_t intake, Nanos clock, const std::vector<HostEvent>& events);
// `digest` none: the file was missing. `bytes`: the file kept whole.
std::string ReadLine(const std::string& name, const std::optional<FileDigest>& digest,
                     const std::string* bytes);
// `digest` none: the write failed.
std::string WriteLine(const std::string& name, const std::optional<FileDigest>& digest);
std::string EndLine(JournalEnd end, uint64_t step);

}  // namespace orv
