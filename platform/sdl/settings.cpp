// Reading the settings file with inih. inih splits the lines into
// sections and name = value pairs and calls back for each pair; the
// reader that feeds it lines counts them, so that a value the game does
// not understand is told with its line.

#include "platform/sdl/settings.h"

#include <ini.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/sdl/setting_names.h"

namespace orv {

namespace {

// inih reads at most INI_MAX_LINE - 1 characters of a line at a time and
// would take the rest of a longer one for a line of its own.
constexpr size_t kLongestLine = 190;
constexpr size_t kLargestFile = 64 * 1024;

bool Same(std::string_view a, std::string_view b) { return SameName(a, b); }

std::string Quoted(std::string_view text) { return std::string("\"").append(text).append("\""); }

// Feeds inih the text line by line, as fgets would, and counts the lines.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  static char* Next(char* out, int size, void* self) {
    auto& reader = *static_cast<LineReader*>(self);
    if (reader.at_ >= reader.text_.size() || size < 2) return nullptr;
    const size_t end = reader.text_.find('\n', reader.at_);
    const size_t stop = end == std::string_view::npos ? reader.text_.size() : end + 1;
    const size_t length = std::min(stop - reader.at_, static_cast<size_t>(size - 1));
    std::memcpy(out, reader.text_.data() + reader.at_, length);
    out[length] = '\0';
    reader.current_ = reader.text_.substr(reader.at_, length);
    reader.at_ += length;
    ++reader.line_;
    return out;
  }

  int line() const { return line_; }
  // The line inih is working on, as the file has it.
  std::string_view current() const { return current_; }

 private:
  std::string_view text_;
  size_t at_ = 0;
  int line_ = 0;
  std::string_view current_;
};

std::optional<bool> Flag(std::string_view value) {
  for (const char* yes : {"yes", "true", "on", "1"})
    if (Same(value, yes)) return true;
  for (const char* no : {"no", "false", "off", "0"})
    if (Same(value, no)) return false;
  return std::nullopt;
}

std::optional<int> Number(std::string_view value, int lo, int hi) {
  const std::string text(value);
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || errno || number < lo || number > hi) return std::nullopt;
  return static_cast<int>(number);
}

// Applies one name = value pair; says what is wrong with it, if anything.
class Entries {
 public:
  explicit Entries(Settings& settings) : s_(settings) {}

  std::string Apply(std::string_view section, std::string_view name, std::string_view value) {
    if (section.empty()) return Quoted(name) + " comes before any [section]";
    if (Same(section, "window")) return Window(name, value);
    if (Same(section, "sound")) return Sound(name, value);
    if (Same(section, "keys")) return Key(name, value);
    if (Same(section, "pad")) return Pad(name, value);
    if (Same(section, "host")) return Host(name, value);
    return std::string("[").append(section).append(
        "] is no section of the game's (window, sound, keys, pad, host)");
  }

 private:
  std::string Window(std::string_view name, std::string_view value) {
    RememberedSettings& r = s_.remembered;
    if (Same(name, "x")) return SetNumber(r.x, value, -100000, 100000);
    if (Same(name, "y")) return SetNumber(r.y, value, -100000, 100000);
    if (Same(name, "width")) return SetNumber(r.width, value, 320, 16384);
    if (Same(name, "height")) return SetNumber(r.height, value, 240, 16384);
    if (Same(name, "fullscreen")) return SetFlag(r.fullscreen, value);
    if (Same(name, "grab_keyboard")) return SetFlag(s_.grab_in_window, value);
    return Quoted(name) + " is no setting of [window] (x, y, width, height, fullscreen, grab_keyboard)";
  }

  std::string Sound(std::string_view name, std::string_view value) {
    if (Same(name, "volume")) {
      std::optional<int> volume;
      if (std::string why = SetNumber(volume, value, 0, 100); !why.empty()) return why;
      s_.remembered.volume = *volume;
      return "";
    }
    if (Same(name, "mute")) return SetFlag(s_.remembered.mute, value);
    if (Same(name, "mute_unfocused")) return SetFlag(s_.mute_unfocused, value);
    return Quoted(name) + " is no setting of [sound] (volume, mute, mute_unfocused)";
  }

  std::string Key(std::string_view name, std::string_view value) {
    const std::optional<SDL_Scancode> key = HostKeyNamed(name);
    if (!key) return Quoted(name) + " is no key name SDL knows";
    std::optional<PcKey> pc;
    if (std::string why = PcKeyValue(value, pc); !why.empty()) return why;
    s_.keys.Bind(*key, pc);
    return "";
  }

  std::string Pad(std::string_view name, std::string_view value) {
    const std::optional<PadInput> input = PadInputNamed(name);
    if (!input) return Quoted(name) + " is no button or stick of a game controller";
    std::optional<PcKey> pc;
    if (std::string why = PcKeyValue(value, pc); !why.empty()) return why;
    s_.pad.Bind(*input, pc);
    return "";
  }

  std::string Host(std::string_view name, std::string_view value) {
    HostKeys& h = s_.host_keys;
    std::optional<SDL_Scancode>* key = Same(name, "fullscreen")    ? &h.fullscreen
                                       : Same(name, "screenshot")  ? &h.screenshot
                                       : Same(name, "mute")        ? &h.mute
                                       : Same(name, "volume_down") ? &h.volume_down
                                       : Same(name, "volume_up")   ? &h.volume_up
                                                                   : nullptr;
    if (!key)
      return Quoted(name) +
             " is no key of the window's (fullscreen, screenshot, mute, volume_down, volume_up)";
    if (Same(value, "none")) {
      key->reset();
      return "";
    }
    *key = HostKeyNamed(value);
    return *key ? "" : Quoted(value) + " is no key name SDL knows";
  }

  static std::string PcKeyValue(std::string_view value, std::optional<PcKey>& pc) {
    if (Same(value, "none")) return "";
    pc = PcKeyNamed(value);
    return pc ? "" : Quoted(value) + " is no key of the PC keyboard";
  }

  static std::string SetNumber(std::optional<int>& out, std::string_view value, int lo, int hi) {
    out = Number(value, lo, hi);
    if (out) return "";
    return Quoted(value) + " is no whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  }

  static std::string SetFlag(bool& out, std::string_view value) {
    const std::optional<bool> flag = Flag(value);
    if (!flag) return Quoted(value) + " is neither yes nor no";
    out = *flag;
    return "";
  }

  Settings& s_;
};

struct Parse {
  Settings settings;
  Entries entries{settings};
  LineReader* reader = nullptr;
  int bad_line = 0;
  std::string why;
};

int TakeEntry(void* user, const char* section, const char* name, const char* value) {
  auto& parse = *static_cast<Parse*>(user);
  std::string why = parse.entries.Apply(section, name, value);
  if (why.empty()) return 1;
  if (parse.bad_line == 0) {
    parse.bad_line = parse.reader->line();
    const std::string_view line = parse.reader->current();
    const bool indented = !line.empty() && (line[0] == ' ' || line[0] == '\t');
    parse.why = indented ? "an indented line continues the value of the line before it (" + why + ")"
                         : why;
  }
  return 0;
}

std::string LineTooLong(const std::string& text) {
  int line = 1;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    const size_t length = (end == std::string::npos ? text.size() : end) - start;
    if (length > kLongestLine)
      return "line " + std::to_string(line) + ": longer than " + std::to_string(kLongestLine) +
             " characters";
    if (end == std::string::npos) return "";
    start = end + 1;
    ++line;
  }
}

}  // namespace

std::optional<HostAction> HostKeys::ActionFor(SDL_Scancode key) const {
  if (fullscreen == key) return HostAction::Fullscreen;
  if (screenshot == key) return HostAction::Screenshot;
  if (mute == key) return HostAction::Mute;
  if (volume_down == key) return HostAction::VolumeDown;
  if (volume_up == key) return HostAction::VolumeUp;
  return std::nullopt;
}

Settings ParseSettings(const std::string& text, std::string& problem) {
  problem.clear();
  if (text.find('\0') != std::string::npos) {
    problem = "it is no text file";
    return Settings{};
  }
  if (problem = LineTooLong(text); !problem.empty()) return Settings{};
  Parse parse;
  LineReader reader(text);
  parse.reader = &reader;
  const int first_error = ini_parse_stream(&LineReader::Next, &reader, &TakeEntry, &parse);
  if (first_error == 0) return std::move(parse.settings);
  if (first_error == parse.bad_line) problem = "line " + std::to_string(first_error) + ": " + parse.why;
  else if (first_error > 0)
    problem = "line " + std::to_string(first_error) +
              ": neither a [section], a name = value pair nor a comment";
  else problem = "inih could not read it";
  return Settings{};
}

SettingsFile ReadSettings(const std::filesystem::path& path) {
  SettingsFile file;
  file.path = path;
  if (path.empty()) return file;
  auto broken = [&](const std::string& why) {
    file.problem = path.string() + ": " + why + "; the game uses its default settings and leaves the file as it is";
    file.settings = Settings{};
    file.text.clear();
    return file;
  };
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    if (errno == ENOENT || errno == ENOTDIR) return file;  // none there
    return broken(std::string("cannot be read: ") + std::strerror(errno));
  }
  char buffer[4096];
  size_t got = 0;
  bool failed = false;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0 && file.text.size() <= kLargestFile)
    file.text.append(buffer, got);
  failed = std::ferror(in);
  const int read_error = errno;
  std::fclose(in);
  if (failed) return broken(std::string("cannot be read: ") + std::strerror(read_error));
  if (file.text.size() > kLargestFile) return broken("larger than 64 KiB");
  std::string problem;
  file.settings = ParseSettings(file.text, problem);
  if (!problem.empty()) return broken(problem);
  return file;
}

}  // namespace orv
