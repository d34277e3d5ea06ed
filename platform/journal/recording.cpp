// The recording format (recording.h): its lines as the recorder writes
// them, and the reader, which checks every line and refuses anything else
// with the line number and what is wrong.

#include "platform/journal/recording.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/core/errors.h"

namespace orv {

namespace {

// HeaderLine writes this word at the head of a recording, and Read checks it first, so a file of
// another kind is refused before its lines are judged.
constexpr std::string_view kMagic = "orvantis-recording";
constexpr std::string_view kVersion = "3";
// Ties the text of the version to the number in recording.h, so that neither can change alone. It
// compares the first character, which suits a version of one digit.
static_assert(kVersion[0] - '0' == kRecordingFormat);
// The older versions of the format, and why their recordings are refused.
struct OlderVersion {
  std::string_view version, why;
};
// Read looks a header's version up here to tell an older recording, refused with its reason, from
// a version it does not know at all. When kVersion moves on, the version left behind needs an
// entry here, or its recordings are reported as unknown.
constexpr OlderVersion kOlderVersions[] = {
    {"1", "the game's clock has changed since, so its run would not go as recorded and cannot "
          "be replayed"},
    {"2", "it does not say which version of the game made its run, which a replay must know"},
};
// The longest version of the game that a recording may name.
constexpr size_t kMaxGameVersion = 40;
// Clocks and counts beyond these come from no run. Beyond a few days the
// program's single-precision clock readings grow so coarse that a game
// would crawl through its steps; a recording that claims such times would
// make a headless replay all but endless.
constexpr uint64_t kMaxClock = uint64_t{14} * 24 * 3600 * kSecond;
// About 4.6e18. It bounds step, wait and intake numbers as well as file sizes, and still fits a
// signed 64-bit integer.
constexpr uint64_t kMaxCount = uint64_t{1} << 62;
constexpr double kSecondsPerDay = 86400;

const char kHexDigits[] = "0123456789abcdef";

// Tests ASCII ranges directly, so the answer does not depend on the locale. EncodeName and Name
// must agree on this set; '%' has to stay out of it, since it opens an escape.
bool PlainNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_';
}

// Makes a file name one field of a line: a blank or a line end in it would otherwise split the
// field or the line. "my save.dat" becomes "my%20save.dat". Name undoes it.
std::string EncodeName(const std::string& name) {
  std::string out;
  // The bytes are taken as unsigned so that one of 0x80 or more gives a digit index from 0 to 15
  // and not a negative one.
  for (unsigned char c : name) {
    if (PlainNameByte(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
    }
  }
  return out;
}

std::string Hex(std::string_view bytes) {
  std::string out;
  out.reserve(2 * bytes.size());
  for (unsigned char c : bytes) {
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 15];
  }
  return out;
}

// Pads with zeros to 16 digits, because HashField accepts no other length: 255 becomes
// 00000000000000ff. The array's 17th byte holds the terminating zero.
std::string Hash(uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// Writes one event as a field without blanks, the form EventField reads back. Pressing scan code
// 30 with character 97 gives "d30c97"; releasing extended scan code 72 gives "u72x".
std::string Event(const HostEvent& e) {
  switch (e.kind) {
    case HostEvent::Kind::KeyDown: {
      std::string s = "d" + std::to_string(e.scan) + (e.extended ? "x" : "");
      // The character has its own flag, so a key press with character 0 ("c0") stays distinct from
      // one without a character.
      if (e.has_character) s += "c" + std::to_string(e.character);
      return s;
    }
    case HostEvent::Kind::KeyUp:
      return "u" + std::to_string(e.scan) + (e.extended ? "x" : "");
    case HostEvent::Kind::ReleaseAll:
      return "r";
    case HostEvent::Kind::Quit:
      return "q";
  }
  return "?";
}

// ---- Reading ----

constexpr size_t kQuotedBytes = 40;
// A line's fields: a keys line's word, intake and clock, and its events.
constexpr size_t kMaxFields = kMaxEventsPerIntake + 3;

// What a read or a write line takes at least ("read a missing").
constexpr size_t kShortestFileLine = 14;
// Holds each list entry to seven times the bytes of the shortest line that can make it. The sizeof
// of a literal counts its terminating zero, which stands for the line end: "lag 1 1" is 7
// characters, 8 with the line end, so a lag entry may take 56 bytes. A further event on a keys
// line costs at least two bytes of text, a blank and a letter, hence 14.
static_assert(sizeof(RecordedRead) <= 7 * (kShortestFileLine + 1) &&
                  sizeof(RecordedWrite) <= 7 * (kShortestFileLine + 1) &&
                  sizeof(RecordedIntake) + sizeof(HostEvent) <= 7 * sizeof("keys 1 1 r") &&
                  sizeof(HostEvent) <= 7 * 2 && sizeof(RecordedIdle) <= 7 * sizeof("idle 1 1") &&
                  sizeof(RecordedLag) <= 7 * sizeof("lag 1 1"),
              "a line's entry must stay within RecordingMemoryBound");

// How many entries of each kind the lines hold at most, so that each list
// is made at its size once and never grown: a list that grows holds up to
// three times its entries while it moves them. Broken lines count too; the
// bytes they take bound what is made for them.
struct Census {
  size_t lags = 0, idles = 0, intakes = 0, events = 0, reads = 0, writes = 0;
};

// The non-empty fields of a line after its first `skip`.
size_t FieldsAfter(std::string_view line, size_t skip) {
  size_t fields = 0;
  // Counts a field at its first character, the one that starts the line or follows a blank. "keys
  // 5 900 d30 u30" has five fields, so a skip of 3 leaves 2 events. A carriage return on its own
  // is not taken for a field.
  for (size_t i = 0; i < line.size(); ++i)
    fields += line[i] != ' ' && line[i] != '\r' && (i == 0 || line[i - 1] == ' ');
  return fields > skip ? fields - skip : 0;
}

// A quick pass ahead of the real reading. It looks at the first word and the length of a line and
// does not judge whether the line is valid, so its counts are upper limits and not the final
// sizes.
Census CountEntries(std::string_view bytes) {
  Census census;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    if (end == std::string_view::npos) break;  // a line cut short is left out
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    const std::string_view word = line.substr(0, line.find(' '));
    if (word == "lag") {
      ++census.lags;
    } else if (word == "idle") {
      ++census.idles;
    } else if (word == "keys") {
      ++census.intakes;
      // Capped for each line, since NextLine refuses a line with more events; one broken line full
      // of short fields cannot inflate the count.
      census.events += std::min(FieldsAfter(line, 3), kMaxEventsPerIntake);
    } else if (line.size() >= kShortestFileLine) {
      // Each comparison adds 0 or 1. Lines too short to be valid were passed over above, because
      // the memory bound asserted for reads and writes assumes at least this length.
      census.reads += word == "read";
      census.writes += word == "write";
    }
  }
  // The reader refuses a recording beyond these limits, so reserving more would serve nothing.
  // Reads and writes are capped one by one here, while CountFile limits their sum.
  census.lags = std::min(census.lags, kMaxRecordingLines);
  census.idles = std::min(census.idles, kMaxRecordingLines);
  census.intakes = std::min(census.intakes, kMaxRecordingLines);
  census.events = std::min(census.events, kMaxRecordedEvents);
  census.reads = std::min(census.reads, kMaxRecordedFiles);
  census.writes = std::min(census.writes, kMaxRecordedFiles);
  return census;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the lines in order; every field it takes is checked.
class Reader {
 public:
  // Keeps views into `bytes` and copies nothing, so the caller's bytes must outlive the reader.
  // The lists are reserved here from the census, before the first line is split.
  explicit Reader(std::string_view bytes) : rest_(bytes) {
    const Census census = CountEntries(bytes);
    recording_.lags.reserve(census.lags);
    recording_.idles.reserve(census.idles);
    recording_.intakes.reserve(census.intakes);
    recording_.events.reserve(census.events);
    recording_.reads.reserve(census.reads);
    recording_.writes.reserve(census.writes);
    fields_.reserve(kMaxFields);
  }

  // Takes the three fixed lines (header, game, start) in order, then entries until the bytes run
  // out or a line is cut short. It moves the result out of the reader, so it can be called once
  // for each Reader.
  Recording Read() {
    if (rest_.empty()) throw BrokenRecording("the file is empty: no recording");
    // Tested on the raw bytes, before NextLine, so that some other file is called no recording and
    // not blamed for a long or cut line. The comparison of the whole word below then refuses a
    // first word that merely begins with the magic.
    if (!rest_.starts_with(kMagic)) throw BrokenRecording("this is not an Orvantis recording");
    NextLine();
    if (Word() != kMagic) throw BrokenRecording("this is not an Orvantis recording");
    const std::string version = Printable(Field("the version"));
    const std::string reads = " (this build reads version " + std::string(kVersion) + ")";
    for (const OlderVersion& older : kOlderVersions)
      if (version == older.version && fields_.size() == 2)
        throw OtherRecordingFormat(At("the recording was made by an older build of the game "
                                      "(version " + version + " of the format); " +
                                      std::string(older.why) + reads),
                                   version, true);
    // A header with more than two fields ends here too, whatever version it names.
    if (version != kVersion || fields_.size() != 2)
      throw OtherRecordingFormat(At("version " + version + " of the format is not known" + reads),
                                 version, false);
    if (rest_.empty()) throw Broken("the recording ends after its first line");
    NextLine();
    if (Word() != "game") throw Broken("the second line must be \"game\"");
    recording_.game = GameVersionField(Field("the game's version"));
    NoMoreFields();
    if (rest_.empty()) throw Broken("the recording ends after its second line");
    NextLine();
    if (Word() != "start") throw Broken("the third line must be \"start\"");
    recording_.time_of_day = TimeOfDay(Field("the time of day"));
    recording_.start_clock = Clock(Field("the clock"), 0);
    last_clock_ = recording_.start_clock;
    NoMoreFields();
    while (!rest_.empty()) {
      // Tested before the next line is split, so even a few bytes without a line end are refused
      // after the end line. The count is raised by hand because NextLine, which normally does it,
      // is not called.
      if (recording_.end) {
        ++line_number_;
        throw Broken("nothing may follow the end line");
      }
      if (!NextLine()) break;
      ReadEntry();
    }
    return std::move(recording_);
  }

 private:
  std::string At(const std::string& what) const {
    return "line " + std::to_string(line_number_) + ": " + what;
  }
  BrokenRecording Broken(const std::string& what) const { return BrokenRecording(At(what)); }

  // Splits the next line into its fields. False when what is left is a
  // line without its line end, cut short while it was written: it is left
  // out, unless the recording would have no start.
  bool NextLine() {
    // Counted before the line is looked at, so messages number lines from 1 and a line that is
    // refused is already the current one.
    if (++line_number_ > static_cast<int>(kMaxRecordingLines))
      throw Broken("the recording has more than " + std::to_string(kMaxRecordingLines) + " lines");
    // Enough for the longest line, its CR and its LF.
    const std::string_view ahead = rest_.substr(0, kMaxLineBytes + 2);
    const size_t end = ahead.find('\n');
    // No line end within the window while more bytes follow means a line that is too long. If the
    // window reaches the end of the bytes, the line was cut short instead. Searching only the
    // window also spares a scan of everything left.
    if (end == std::string_view::npos && rest_.size() > ahead.size()) throw TooLong();
    if (end == std::string_view::npos) {
      // The first three lines carry the version, the game and the start, without which nothing can
      // be replayed, so a cut there is an error. From the fourth line on, the cut line is noted in
      // cut_line and the entries before it stand.
      if (line_number_ <= 3)
        throw Broken("the line is cut short (it has no line end): the recording is truncated");
      recording_.cut_line = static_cast<size_t>(line_number_);
      rest_ = {};
      return false;
    }
    std::string_view line = rest_.substr(0, end);
    rest_.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);  // CR LF, as an editor may leave it
    // The window has room for a CR, so a line without one can come through a byte too long; this
    // catches it.
    if (line.size() > kMaxLineBytes) throw TooLong();
    if (line.empty()) throw Broken("an empty line");
    fields_.clear();
    next_field_ = 0;
    size_t start = 0;
    for (;;) {
      if (fields_.size() == kMaxFields)
        throw Broken(fields_[0] == "keys" ? "more than " + std::to_string(kMaxEventsPerIntake) +
                                                " events at one intake"
                                          : "more than " + std::to_string(kMaxFields) +
                                                " fields in one line");
      const size_t blank = line.find(' ', start);
      // With no further blank, `blank - start` is still larger than what is left, and substr stops
      // at the end of the line. After a blank at the very end, `start` equals the line's size and
      // the field comes out empty, which is refused.
      const std::string_view field = line.substr(start, blank - start);
      if (field.empty()) throw Broken("an empty field (two blanks, or a blank at an end)");
      fields_.push_back(field);
      if (blank == std::string_view::npos) break;
      start = blank + 1;
    }
    return true;
  }

  BrokenRecording TooLong() const {
    return Broken("the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
  }

  std::string_view Word() { return Field("the word"); }

  // Hands out the fields from left to right, so the order of the calls is the order of the format.
  // `what` serves only the message when the line is too short.
  std::string_view Field(const char* what) {
    if (next_field_ >= fields_.size()) throw Broken(std::string("the line ends before ") + what);
    return fields_[next_field_++];
  }

  bool MoreFields() const { return next_field_ < fields_.size(); }

  void NoMoreFields() {
    if (MoreFields())
      throw Broken("unexpected " + Quoted(fields_[next_field_]) + " at the end of the line");
  }

  // Takes plain decimal digits up to `max` and nothing else. from_chars reports overflow through
  // `error`; for "12a" it stops at the "a", which the comparison of `end` catches.
  uint64_t Number(std::string_view text, uint64_t max, const char* what) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text[0] < '0' || text[0] > '9' || error != std::errc() ||
        end != text.data() + text.size() || value > max)
      throw Broken("bad number " + Quoted(text) + " for " + what);
    return value;
  }

  // A count that grows from line to line of its kind.
  uint64_t Count(std::string_view text, uint64_t& last, const char* what) {
    const uint64_t value = Number(text, kMaxCount, what);
    // Numbers may skip but not repeat: after intake 3, intake 7 is fine and a second 3 is refused.
    // Gaps are normal, since an intake without events leaves no line. `last` starts at 0, so the
    // first number must be at least 1.
    if (value == 0 || value <= last)
      throw Broken(std::string(what) + " " + std::string(text) + " does not come after " +
                   std::to_string(last));
    last = value;
    return value;
  }

  // A clock that does not go back from `last`.
  Nanos Clock(std::string_view text, Nanos last) {
    const Nanos value = static_cast<Nanos>(Number(text, kMaxClock, "a clock"));
    if (value < last)
      throw Broken("the clock " + std::string(text) + " goes back (it was " + std::to_string(last) +
                   ")");
    return value;
  }

  // Lag, idle and keys lines share this one clock, so time may not go back between lines of
  // different kinds either. Equal clocks are allowed.
  Nanos NextClock(std::string_view text) { return last_clock_ = Clock(text, last_clock_); }

  double TimeOfDay(std::string_view text) {
    // A decimal number: no infinity, no hex, nothing after it.
    const std::string number(text);
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // strtod also accepts "inf", "nan" and hex forms such as "0x1p3"; the list of characters shuts
    // these out. The range test below is written as a negation so that a value that is not a
    // number would fail it as well.
    const bool decimal = number.find_first_not_of("0123456789.eE+-") == std::string::npos;
    if (!decimal || end != number.c_str() + number.size() ||
        !(value >= 0 && value <= kSecondsPerDay))
      throw Broken("bad time of day " + Quoted(number));
    return value;
  }

  std::string GameVersionField(std::string_view text) {
    bool plain = text.size() <= kMaxGameVersion;
    for (char c : text) plain = plain && (PlainNameByte(c) || c == '+' || c == '~' || c == '-');
    if (!plain) throw Broken("bad version of the game " + Quoted(text));
    return std::string(text);
  }

  // Undoes EncodeName. A byte outside the plain set must come as '%' and two hex digits, so a name
  // holds no raw special characters.
  std::string Name(std::string_view text) {
    std::string name;
    for (size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (PlainNameByte(c)) {
        name += static_cast<char>(c);
        continue;
      }
      // Both digits must lie inside the text: "a%2" has only one, so `high` is -1. That makes
      // `low` -1 too, and the single test below covers a stray byte, a short escape and a wrong
      // digit.
      const int high = c == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
      const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
      if (low < 0) throw Broken("bad file name " + Quoted(text));
      name += static_cast<char>(high * 16 + low);
      i += 2;
    }
    // "%00" decodes to a zero byte, at which a C string would end, so the name used could differ
    // from the name recorded.
    if (name.find('\0') != std::string::npos) throw Broken("bad file name " + Quoted(text));
    return name;
  }

  // from_chars would also take capitals and fewer digits. The separate check holds the field to
  // the 16 lower-case digits that Hash writes.
  uint64_t HashField(std::string_view text) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    bool lower_hex = text.size() == 16;
    for (char c : text) lower_hex = lower_hex && HexValue(c) >= 0 && !(c >= 'A' && c <= 'F');
    if (!lower_hex || error != std::errc() || end != text.data() + text.size())
      throw Broken("bad hash " + Quoted(text) + " (16 hex digits)");
    return value;
  }

  std::string Bytes(std::string_view text, uint64_t size) {
    // Checked first, so the loop below finds its digits in pairs. ReadRead has already held `size`
    // to kStoredFileLimit, so doubling it cannot overflow.
    if (text.size() != 2 * size) throw Broken("the stored bytes do not have the file's size");
    std::string bytes;
    bytes.reserve(size);
    for (size_t i = 0; i < text.size(); i += 2) {
      const int high = HexValue(text[i]), low = HexValue(text[i + 1]);
      if (high < 0 || low < 0) throw Broken("the stored bytes are not hex digits");
      bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
  }

  // Parses what Event writes. Fields are never empty, so looking at text[0] is in order. "d30c97"
  // is taken apart as 'd', 30, 'c', 97; whatever is left over at the end makes the event bad.
  HostEvent EventField(std::string_view text) {
    HostEvent e;
    auto bad = [&] { return Broken("bad event " + Quoted(text)); };
    if (text == "r") {
      e.kind = HostEvent::Kind::ReleaseAll;
      return e;
    }
    if (text == "q") {
      e.kind = HostEvent::Kind::Quit;
      return e;
    }
    if (text[0] != 'd' && text[0] != 'u') throw bad();
    e.kind = text[0] == 'd' ? HostEvent::Kind::KeyDown : HostEvent::Kind::KeyUp;
    std::string_view rest = text.substr(1);
    // Takes the leading digits off `rest` and leaves the letters after them for the next test.
    // Number holds the value to `max`, here 255, so the cast to a byte loses nothing.
    auto number = [&](uint64_t max) {
      size_t digits = 0;
      while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
      if (digits == 0) throw bad();
      const uint64_t value = Number(rest.substr(0, digits), max, "a key");
      rest.remove_prefix(digits);
      return static_cast<uint8_t>(value);
    };
    e.scan = number(255);
    if (!rest.empty() && rest[0] == 'x') {
      e.extended = true;
      rest.remove_prefix(1);
    }
    // Only a key press can carry a character; on a release the 'c' stays in `rest` and is refused
    // below.
    if (!rest.empty() && rest[0] == 'c' && e.kind == HostEvent::Kind::KeyDown) {
      rest.remove_prefix(1);
      e.has_character = true;
      e.character = number(255);
    }
    if (!rest.empty()) throw bad();
    return e;
  }

  void ReadEntry() {
    const std::string_view word = Word();
    if (word == "lag") {
      RecordedLag lag;
      lag.step = Count(Field("the step"), last_lag_, "step");
      lag.clock = NextClock(Field("the clock"));
      recording_.lags.push_back(lag);
    } else if (word == "idle") {
      RecordedIdle idle;
      idle.idle = Count(Field("the wait"), last_idle_, "wait");
      idle.clock = NextClock(Field("the clock"));
      recording_.idles.push_back(idle);
    } else if (word == "keys") {
      RecordedIntake intake;
      intake.intake = Count(Field("the intake"), last_intake_, "intake");
      intake.clock = NextClock(Field("the clock"));
      // The events of all intakes lie in one list, and an intake keeps only where its own begin
      // and how many there are. This must be taken before the loop adds to the list.
      intake.first_event = static_cast<uint32_t>(recording_.events.size());
      // Runs at least once, so a keys line without events is refused by Field.
      do {
        AddEvent(EventField(Field("an event")));
      } while (MoreFields());
      intake.events = static_cast<uint32_t>(recording_.events.size() - intake.first_event);
      recording_.intakes.push_back(intake);
    } else if (word == "read") {
      ReadRead();
    } else if (word == "write") {
      CountFile();
      RecordedWrite write;
      write.name = Name(Field("the file name"));
      const std::string_view size = Field("the size");
      if (size == "failed") {
        write.failed = true;
      } else {
        write.digest.size = Number(size, kMaxCount, "a size");
        write.digest.hash = HashField(Field("the hash"));
      }
      recording_.writes.push_back(write);
    } else if (word == "end") {
      RecordedEnd end;
      const std::string_view how = Field("how the run ended");
      if (how == "program")
        end.end = JournalEnd::Program;
      else if (how == "quit")
        end.end = JournalEnd::Quit;
      else
        throw Broken("the run cannot end by " + Quoted(how));
      end.step = Number(Field("the step"), kMaxCount, "a step");
      // The run cannot end before a step at which the clock was seen to jump. The same step is
      // allowed.
      if (end.step == 0 || end.step < last_lag_)
        throw Broken("the end at step " + std::to_string(end.step) + " comes before its steps");
      recording_.end = end;
    } else {
      throw Broken("unknown line " + Quoted(word));
    }
    NoMoreFields();
  }

  void AddEvent(const HostEvent& event) {
    if (recording_.events.size() == kMaxRecordedEvents)
      throw Broken("the recording has more than " + std::to_string(kMaxRecordedEvents) +
                   " key events");
    recording_.events.push_back(event);
  }

  // Must run before the entry is added: it refuses the file that would go beyond the limit,
  // counting reads and writes together.
  void CountFile() {
    if (recording_.reads.size() + recording_.writes.size() == kMaxRecordedFiles)
      throw Broken("the recording has more than " + std::to_string(kMaxRecordedFiles) +
                   " files read and written");
  }

  void ReadRead() {
    CountFile();
    RecordedRead read;
    read.name = Name(Field("the file name"));
    const std::string_view size = Field("the size");
    if (size == "missing") {
      read.missing = true;
    } else {
      read.digest.size = Number(size, kMaxCount, "a size");
      read.digest.hash = HashField(Field("the hash"));
      if (MoreFields()) {
        // Decides before any decoding, so an oversized claim costs no memory. A line without
        // stored bytes leaves `read.bytes` unset, and the digest alone describes the file.
        if (read.digest.size > kStoredFileLimit)
          throw Broken("a file of more than " + std::to_string(kStoredFileLimit) +
                       " bytes is stored");
        read.bytes = Bytes(Field("the bytes"), read.digest.size);
        // The digest is computed anew from the decoded bytes, so contents altered or damaged in
        // the recording are found while reading and not in the middle of a replay.
        if (DigestOf(*read.bytes) != read.digest)
          throw Broken("the stored bytes of " + Printable(read.name) + " do not match their hash");
      }
    }
    recording_.reads.push_back(std::move(read));
  }

  std::string_view rest_;
  int line_number_ = 0;
  // Views into the input, valid for the current line: NextLine clears and refills them.
  std::vector<std::string_view> fields_;
  size_t next_field_ = 0;
  Recording recording_;
  Nanos last_clock_ = 0;
  uint64_t last_lag_ = 0, last_idle_ = 0, last_intake_ = 0;
};

}  // namespace

// ---- Messages ----

std::string Printable(std::string_view text) {
  std::string out;
  // Shows at most kQuotedBytes bytes of the text, so a broken line cannot flood a message. Control
  // bytes, bytes above ASCII, quotes and backslashes appear as \x and two digits: a tab as \x09.
  for (size_t i = 0; i < text.size() && i < kQuotedBytes; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
    }
  }
  if (text.size() > kQuotedBytes) out += "...";
  return out;
}

std::string Quoted(std::string_view text) {
  return std::string("\"").append(Printable(text)).append("\"");
}

// Returns a copy of the intake's stretch of the shared list. `intake` must come from this same
// recording; with first_event 4 and events 2 it gives entries 4 and 5.
std::vector<HostEvent> Recording::EventsOf(const RecordedIntake& intake) const {
  const auto first = events.begin() + intake.first_event;
  return std::vector<HostEvent>(first, first + intake.events);
}

// ---- The lines ----

std::string_view GameVersion() { return ORV_VERSION; }

std::string HeaderLine() { return std::string(kMagic) + " " + std::string(kVersion) + "\n"; }

std::string GameLine(std::string_view version) {
  return std::string("game ").append(version).append("\n");
}

std::string StartLine(double time_of_day, Nanos clock) {
  // Enough digits that the reader gets the very same double back.
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", time_of_day);
  return "start " + std::string(text) + " " + std::to_string(clock) + "\n";
}

std::string LagLine(uint64_t step, Nanos clock) {
  return "lag " + std::to_string(step) + " " + std::to_string(clock) + "\n";
}

std::string IdleLine(uint64_t idle, Nanos clock) {
  return "idle " + std::to_string(idle) + " " + std::to_string(clock) + "\n";
}

// `events` must not be empty, since the reader refuses a keys line without any. The recorder
// leaves out empty intakes, and its closed copy adds a Quit first.
std::string KeysLine(uint64_t intake, Nanos clock, const std::vector<HostEvent>& events) {
  std::string line = "keys " + std::to_string(intake) + " " + std::to_string(clock);
  for (const HostEvent& e : events) line.append(" ").append(Event(e));
  return line + "\n";
}

std::string ReadLine(const std::string& name, const std::optional<FileDigest>& digest,
                     const std::string* bytes) {
  std::string line = "read " + EncodeName(name);
  if (!digest) return line + " missing\n";
  line.append(" ").append(std::to_string(digest->size)).append(" ").append(Hash(digest->hash));
  if (bytes) line.append(" ").append(Hex(*bytes));
  return line + "\n";
}

// No digest means that the write failed; the word "failed" then stands where the size would be,
// and no hash follows.
std::string WriteLine(const std::string& name, const std::optional<FileDigest>& digest) {
  std::string line = "write " + EncodeName(name);
  if (!digest) return line + " failed\n";
  return line + " " + std::to_string(digest->size) + " " + Hash(digest->hash) + "\n";
}

std::string EndLine(JournalEnd end, uint64_t step) {
  return std::string("end ") + (end == JournalEnd::Program ? "program " : "quit ") +
         std::to_string(step) + "\n";
}

// ---- Reading ----

Recording ReadRecording(std::string_view bytes) { return Reader(bytes).Read(); }

Recording LoadRecording(const std::string& path) {
  std::string bytes;
  try {
    // Asks for one byte more than allowed, so that a file exactly at the limit can be told from a
    // larger one without reading all of the larger one.
    bytes = FileStore().ReadWhole(path, kRecordingLimit + 1);
  } catch (const RuntimeError&) {
    throw BrokenRecording("cannot be read (it is missing or no regular file)");
  }
  if (bytes.size() > kRecordingLimit)
    throw BrokenRecording("is larger than " + std::to_string(kRecordingLimit >> 20) +
                          " MiB: no recording");
  return ReadRecording(bytes);
}

}  // namespace orv
