// Where the settings file lives, and writing back what a run changed: the
// file's own lines stay as the player wrote them (comments, order, keys),
// only the remembered values are set, in place where the file has them.

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/core/errors.h"
#include "platform/files/file_store.h"
#include "platform/files/game_folders.h"
#include "platform/sdl/setting_names.h"
#include "platform/sdl/settings.h"

namespace orv {

namespace {

constexpr std::string_view kFreshFileHeader =
    "; Orvantis settings: the window and the sound as they were left, and keys of\n"
    "; your own. \"orvantis --help\" and the README tell what can be set here.\n";

std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool IsComment(std::string_view trimmed) {
  return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#');
}

// The section a "[name]" line opens, if it is one.
std::optional<std::string_view> SectionOf(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.size() < 2 || t[0] != '[') return std::nullopt;
  const size_t close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

// The name of a "name = value" (or "name: value") line.
std::string_view NameOf(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.empty() || IsComment(t) || t[0] == '[') return {};
  const size_t split = t.find_first_of("=:");
  return split == std::string_view::npos ? std::string_view{} : Trim(t.substr(0, split));
}

// An indented line that inih takes as more of the value above it.
bool IsContinuation(std::string_view line) {
  const std::string_view t = Trim(line);
  return !t.empty() && !IsComment(t) && (line[0] == ' ' || line[0] == '\t');
}

// Sets `name` in `section` to `value`: on the line that has it (the last
// one, which is the one inih leaves in force), else as a new line at the
// end of the section, else in a new section at the end.
void SetValue(std::vector<std::string>& lines, std::string_view section, std::string_view name,
              const std::string& value) {
  const std::string entry = std::string(name) + " = " + value;
  std::optional<size_t> found, section_end;
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (std::optional<std::string_view> opened = SectionOf(lines[i])) {
      inside = SameName(*opened, section);
      if (inside) section_end = i + 1;
      continue;
    }
    if (!inside) continue;
    if (!Trim(lines[i]).empty()) section_end = i + 1;
    if (SameName(NameOf(lines[i]), name) && !IsContinuation(lines[i])) found = i;
  }
  if (found) {
    const bool crlf = lines[*found].ends_with('\r');
    lines[*found] = entry + (crlf ? "\r" : "");
    // What continued the old value would continue the new one.
    for (size_t j = *found + 1; j < lines.size() && !SectionOf(lines[j]); ) {
      const std::string_view t = Trim(lines[j]);
      if (t.empty() || IsComment(t)) ++j;
      else if (IsContinuation(lines[j])) lines.erase(lines.begin() + static_cast<long>(j));
      else break;
    }
    return;
  }
  if (section_end) {
    lines.insert(lines.begin() + static_cast<long>(*section_end), entry);
    return;
  }
  if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
  lines.push_back(std::string("[").append(section).append("]"));
  lines.push_back(entry);
}

const char* YesNo(bool flag) { return flag ? "yes" : "no"; }

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The settings are saved as the game's own files are: in one step, beside
// the file, through a link at the name (a settings file kept elsewhere and
// linked here stays where it is), with the old file's permissions.
std::string WriteReplacing(const std::filesystem::path& path, const std::string& text) {
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  try {
    FileStore().WriteWhole(path.string(), text);
  } catch (const RuntimeError&) {
    return "it could not be written";
  }
  return "";
}

}  // namespace

std::filesystem::path DefaultSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string base = XdgFolder(config ? config : "", HomeFolder(), ".config");
  if (base.empty()) return {};
  return std::filesystem::path(base) / "orvantis" / "orvantis.ini";
}

std::string RememberChanges(const std::string& text, const RememberedSettings& start,
                            const RememberedSettings& now) {
  std::vector<std::string> lines = SplitLines(text);
  if (text.empty()) lines = SplitLines(std::string(kFreshFileHeader));
  const auto number = [](const std::optional<int>& n) { return std::to_string(*n); };
  if ((now.x != start.x || now.y != start.y) && now.x && now.y) {
    SetValue(lines, "window", "x", number(now.x));
    SetValue(lines, "window", "y", number(now.y));
  }
  if ((now.width != start.width || now.height != start.height) && now.width && now.height) {
    SetValue(lines, "window", "width", number(now.width));
    SetValue(lines, "window", "height", number(now.height));
  }
  if (now.fullscreen != start.fullscreen) SetValue(lines, "window", "fullscreen", YesNo(now.fullscreen));
  if (now.volume != start.volume) SetValue(lines, "sound", "volume", std::to_string(now.volume));
  if (now.mute != start.mute) SetValue(lines, "sound", "mute", YesNo(now.mute));
  const std::string updated = Joined(lines);
  // Nothing to remember: the file stays as it was, to the last byte.
  return updated == (text.empty() ? std::string(kFreshFileHeader) : Joined(SplitLines(text))) ? text
                                                                                              : updated;
}

bool KeepSettings(const std::filesystem::path& path, const RememberedSettings& start,
                  const RememberedSettings& now, std::string& error) {
  error.clear();
  if (path.empty() || now == start) return true;
  // The file as it is now: the player may have edited it during the run.
  const SettingsFile current = ReadSettings(path);
  if (!current.problem.empty()) return true;
  const std::string text = RememberChanges(current.text, start, now);
  if (text == current.text) return true;
  error = WriteReplacing(path, text);
  if (error.empty()) return true;
  error = "the settings could not be saved in " + path.string() + ": " + error;
  return false;
}

}  // namespace orv
