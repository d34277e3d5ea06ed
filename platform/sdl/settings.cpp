// Reading the settings file: its lines as the grammar splits them
// (settings_text.h), each value the game understands applied, and the first
// thing it does not understand told with its line.

#include "platform/sdl/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "platform/files/disk_file.h"
#include "platform/sdl/settings_text.h"

namespace orv {

namespace {

// Turns the bytes of the settings file into a Settings, all or nothing. ReadSettings opens and
// reads the file, SettingsOfText checks its size, and ParseSettings walks the lines and hands each
// name = value pair to Entries, which writes into the one Settings being filled. Complaints travel
// back as strings, an empty one meaning that all is well. The first that is not empty ends the
// parse, and the half-filled Settings is dropped for fresh defaults. HostKeys::ActionFor stands
// apart: it looks up what a key is bound to.
constexpr size_t kLargestFile = 64 * 1024;

bool Same(std::string_view a, std::string_view b) { return SameName(a, b); }

std::string Quoted(std::string_view text) { return std::string("\"").append(text).append("\""); }

// Three answers: yes, no, or nothing for a word that is neither, so that a misspelt value is not
// taken for "no". Whole words only: "ON" counts, "y" does not.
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
  // An empty text needs its own test, as strtol gives 0 for it and leaves `end` at the terminator,
  // just as after a good number. "12a" fails on *end, and a number too large for a long on errno,
  // which is why errno is cleared first.
  if (text.empty() || *end || errno || number < lo || number > hi) return std::nullopt;
  return static_cast<int>(number);
}

// Folds the same letters as SameName and leaves other bytes alone, so two names that compare equal
// also give equal keys in ParseSettings' map of entries.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// What is wrong with a section of this name; empty for one of the game's.
std::string KnownSection(std::string_view section) {
  for (const char* known : {"window", "sound", "keys", "pad", "host", "record", "online"})
    if (Same(section, known)) return "";
  return std::string("[").append(section).append(
      "] is no section of the game's (window, sound, keys, pad, host, record, online)");
}

// http:// or https:// and a server's name after it.
bool ServerAddress(std::string_view value) {
  for (std::string_view scheme : {"http://", "https://"})
    if (value.size() > scheme.size() && Same(value.substr(0, scheme.size()), scheme)) return true;
  return false;
}

// Applies one name = value pair; says what is wrong with it, if anything.
class Entries {
 public:
  explicit Entries(Settings& settings) : s_(settings) {}

  // Sets what the entry sets; `which` then says what that is, the same
  // for two entries that set the same thing ("keys 26" for W and w).
  std::string Apply(std::string_view section, std::string_view name, std::string_view value,
                    std::string& which) {
    if (section.empty()) return Quoted(name) + " comes before any [section]";
    // Enough for settings with one fixed name. Key and Pad replace it by the number of what was
    // named, since one key may be spelt in several ways.
    which = Lower(section).append(" ").append(Lower(name));
    if (Same(section, "window")) return Window(name, value);
    if (Same(section, "sound")) return Sound(name, value);
    if (Same(section, "keys")) return Key(name, value, which);
    if (Same(section, "pad")) return Pad(name, value, which);
    if (Same(section, "host")) return Host(name, value);
    if (Same(section, "record")) return Record(name, value);
    if (Same(section, "online")) return Online(name, value);
    // Gives the complaint for an unknown section. A name added to KnownSection needs a branch
    // above as well: without one this returns an empty string, and the section's entries would be
    // accepted without any effect.
    return KnownSection(section);
  }

 private:
  // The least width and height are those SdlView::Open sets as the window's minimum, 320 by 240.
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
      // SetNumber fills an optional and empties it on a bad value, but the remembered volume is a
      // plain int, so the number goes through a local and is copied only once it is known to be
      // good.
      std::optional<int> volume;
      if (std::string why = SetNumber(volume, value, 0, 100); !why.empty()) return why;
      s_.remembered.volume = *volume;
      return "";
    }
    if (Same(name, "mute")) return SetFlag(s_.remembered.mute, value);
    if (Same(name, "mute_unfocused")) return SetFlag(s_.mute_unfocused, value);
    return Quoted(name) + " is no setting of [sound] (volume, mute, mute_unfocused)";
  }

  std::string Key(std::string_view name, std::string_view value, std::string& which) {
    const std::optional<SDL_Scancode> key = HostKeyNamed(name);
    if (!key) return Quoted(name) + " is no key name SDL knows";
    which = "keys " + std::to_string(*key);
    std::optional<PcKey> pc;
    if (std::string why = PcKeyValue(value, pc); !why.empty()) return why;
    s_.keys.Bind(*key, pc);
    return "";
  }

  std::string Pad(std::string_view name, std::string_view value, std::string& which) {
    const std::optional<PadInput> input = PadInputNamed(name);
    if (!input) return Quoted(name) + " is no button or stick of a game controller";
    which = "pad " + std::to_string(*input);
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
    // Looked at before the key names, because an empty result from HostKeyNamed counts as an error
    // below, whereas "none" is a valid way to leave the action without a key.
    if (Same(value, "none")) {
      key->reset();
      return "";
    }
    *key = HostKeyNamed(value);
    return *key ? "" : Quoted(value) + " is no key name SDL knows";
  }

  std::string Record(std::string_view name, std::string_view value) {
    if (Same(name, "keep")) return SetNumber(s_.kept_runs, value, 0, kMostKeptRuns);
    return Quoted(name) + " is no setting of [record] (keep)";
  }

  std::string Online(std::string_view name, std::string_view value) {
    if (Same(name, "server")) {
      if (!ServerAddress(value)) return Quoted(value) + " is no server's address (http://... or https://...)";
      s_.server = value;
      return "";
    }
    if (Same(name, "timeout")) return SetNumber(s_.server_timeout, value, 1, kLongestServerTimeout);
    return Quoted(name) + " is no setting of [online] (server, timeout)";
  }

  // `pc` must come in empty: "none" leaves it so and reports no error, which the callers then bind
  // as nothing. An unknown name leaves it empty too, so only the returned string tells the two
  // apart.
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

}  // namespace

// An action set to "none" matches no key, as an empty optional never equals a value. When two
// actions share a key the earlier test wins: with mute = F11 and fullscreen left at its default,
// F11 gives Fullscreen.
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
  // Number depends on this: strtol stops at a zero byte, so "5", a zero byte and "x" would
  // otherwise pass as 5.
  if (text.find('\0') != std::string::npos) {
    problem = "it is no text file";
    return Settings{};
  }
  Settings settings;
  Entries entries(settings);
  // Spans the whole file, so a setting repeated under a second header of the same section is found
  // too.
  std::map<std::string, int> given;  // what each entry set, and on which line
  for (const SettingsLine& line : SplitSettings(text).lines) {
    std::string why;
    switch (line.kind) {
      case SettingsLine::Kind::Blank:
      case SettingsLine::Kind::Comment:
        break;
      case SettingsLine::Kind::Broken:
        why = "neither a [section], a name = value pair nor a comment";
        break;
      case SettingsLine::Kind::Section:
        why = KnownSection(line.section);
        break;
      case SettingsLine::Kind::Entry: {
        std::string which;
        why = entries.Apply(line.section, line.name, line.value, which);
        // Only accepted entries are noted, so a bad value is told as such before any repetition.
        if (!why.empty()) break;
        const auto [first, fresh] = given.emplace(which, line.number);
        if (!fresh)
          why = Quoted(line.name) + " is given twice in [" + std::string(line.section) +
                "] (first on line " + std::to_string(first->second) + ")";
        break;
      }
    }
    if (!why.empty()) {
      problem = "line " + std::to_string(line.number) + ": " + why;
      return Settings{};
    }
  }
  return settings;
}

namespace {

// Settings stay at their defaults and the text stays empty; only the path and the problem are
// filled in.
SettingsFile Broken(const std::filesystem::path& path, const std::string& why) {
  SettingsFile file;
  file.path = path;
  file.problem = path.string() + ": " + why +
                 "; the game uses its default settings and leaves the file as it is";
  return file;
}

}  // namespace

SettingsFile SettingsOfText(const std::filesystem::path& path, std::string text) {
  std::string problem;
  // Exactly 65536 bytes still pass; one more is refused before any parsing.
  if (text.size() > kLargestFile) return Broken(path, "larger than 64 KiB");
  SettingsFile file;
  file.path = path;
  file.settings = ParseSettings(text, problem);
  if (!problem.empty()) return Broken(path, problem);
  file.text = std::move(text);
  return file;
}

SettingsFile ReadSettings(const std::filesystem::path& path) {
  SettingsFile none;
  none.path = path;
  if (path.empty()) return none;
  // Opened without blocking: a named pipe (or a device) at the name is
  // refused at once instead of hanging the start.
  std::string why;
  disk::Descriptor in(disk::OpenRegularFile(AT_FDCWD, path.string(), &why));
  if (in.get() < 0) {
    // Nothing that could change errno may come between the opening and this test. No such file, or
    // a path that leads through something that is no folder, counts as missing and brings no
    // problem.
    if (errno == ENOENT || errno == ENOTDIR) return none;
    return Broken(path, errno == EINVAL ? why : "cannot be read: " + why);
  }
  std::string text;
  // Asks for one byte beyond the limit, so that a file that is too large shows itself by its size
  // in SettingsOfText instead of being cut off and taken for a whole one.
  if (!disk::ReadUpTo(in.get(), kLargestFile + 1, text))
    return Broken(path, "cannot be read: " + disk::Reason(errno));
  return SettingsOfText(path, std::move(text));
}

}  // namespace orv
