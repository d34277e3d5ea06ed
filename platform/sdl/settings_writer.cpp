// Where the settings file lives, and writing back what a run changed: the
// writer finds the lines through the reader's own grammar
// (settings_text.h) and sets only the remembered values, in place where
// the file has them; every other byte stays as the player wrote it
// (comments, also after a changed value, the order, a byte-order mark,
// the line ends).

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/core/errors.h"
#include "platform/files/file_store.h"
#include "platform/files/game_folders.h"
#include "platform/sdl/settings.h"
#include "platform/sdl/settings_text.h"

namespace orv {

namespace {

constexpr std::string_view kFreshFileHeader =
    "; Orvantis settings: the window and the sound as they were left, and keys of\n"
    "; your own. \"orvantis --help\" and the README tell what can be set here.\n";

// The most a settings file may hold to be read (settings.cpp).
constexpr size_t kLargestFile = 64 * 1024;

// The value of `line` set to `value` in `text`. A comment after it keeps
// its column where the blanks before it allow, and at least one blank.
void SetInPlace(std::string& text, const SettingsLine& line, const std::string& value) {
  if (line.comment_start != std::string::npos) {
    const long gap = static_cast<long>(line.comment_start - line.value_end);
    const long longer = static_cast<long>(value.size()) - static_cast<long>(line.value.size());
    const long kept = std::max(1L, gap - longer);
    text.replace(line.value_end, static_cast<size_t>(gap), std::string(static_cast<size_t>(kept), ' '));
  }
  text.replace(line.value_start, line.value_end - line.value_start, value);
}

// Sets `name` in `section` to `value`: on the line that has it, else as a
// new line after the last line of that section that is not blank (of its
// last header, when it has several), else in a new section at the end.
void SetValue(std::string& text, std::string_view section, std::string_view name,
              const std::string& value) {
  const SettingsText lines = SplitSettings(text);
  const SettingsLine* after = nullptr;
  for (const SettingsLine& line : lines.lines) {
    if (line.kind == SettingsLine::Kind::Entry && SameName(line.section, section) &&
        SameName(line.name, name))
      return SetInPlace(text, line, value);
    if (line.kind == SettingsLine::Kind::Section && SameName(line.section, section)) after = &line;
    else if (after && SameName(line.section, section) && line.kind != SettingsLine::Kind::Blank)
      after = &line;
  }
  const std::string line_end(lines.line_end);
  std::string entry = std::string(name).append(" = ").append(value).append(line_end);
  if (after) {
    // The line it follows may be the last one, without its line end.
    if (after->next == after->end) entry.insert(0, line_end);
    text.insert(after->next, entry);
    return;
  }
  if (!lines.ends_with_line_end) text.append(line_end);
  if (!lines.lines.empty() && lines.lines.back().kind != SettingsLine::Kind::Blank)
    text.append(line_end);
  text.append("[").append(section).append("]").append(line_end).append(entry);
}

const char* YesNo(bool flag) { return flag ? "yes" : "no"; }

}  // namespace

std::filesystem::path DefaultSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string base = XdgFolder(config ? config : "", HomeFolder(), ".config");
  if (base.empty()) return {};
  return std::filesystem::path(base) / "orvantis" / "orvantis.ini";
}

std::string RememberChanges(const std::string& text, const RememberedSettings& start,
                            const RememberedSettings& now) {
  std::string updated = text.empty() ? std::string(kFreshFileHeader) : text;
  const std::string fresh = updated;
  const auto number = [](const std::optional<int>& n) { return std::to_string(*n); };
  if ((now.x != start.x || now.y != start.y) && now.x && now.y) {
    SetValue(updated, "window", "x", number(now.x));
    SetValue(updated, "window", "y", number(now.y));
  }
  if ((now.width != start.width || now.height != start.height) && now.width && now.height) {
    SetValue(updated, "window", "width", number(now.width));
    SetValue(updated, "window", "height", number(now.height));
  }
  if (now.fullscreen != start.fullscreen) SetValue(updated, "window", "fullscreen", YesNo(now.fullscreen));
  if (now.volume != start.volume) SetValue(updated, "sound", "volume", std::to_string(now.volume));
  if (now.mute != start.mute) SetValue(updated, "sound", "mute", YesNo(now.mute));
  // Nothing to remember: the file stays as it was, to the last byte.
  return updated == fresh ? text : updated;
}

bool KeepSettings(const std::filesystem::path& path, const RememberedSettings& start,
                  const RememberedSettings& now, std::string& error) {
  error.clear();
  if (path.empty() || now == start) return true;
  // Saved as the game's own files are: in one step, beside the file,
  // through the player's own link at the name, with the old file's
  // permissions; under the lock of its folder, on the file as it is then
  // (the player may have edited it meanwhile, another copy of the game
  // may have saved its own changes), so that no one's change is lost.
  // A file that is broken then is left as it is.
  FileStore store;
  const std::string folder = path.parent_path().string();
  store.UseFolders({folder}, folder);
  std::string why;
  store.OnFileNotWritten([&](const std::string& notice) { why = notice; });
  try {
    store.Update(path.filename().string(), kLargestFile, [&](const std::string* current) {
      const SettingsFile file = SettingsOfText(path, current ? *current : std::string());
      std::optional<std::string> text;
      if (!file.problem.empty()) return text;
      if (std::string changed = RememberChanges(file.text, start, now); changed != file.text)
        text = std::move(changed);
      return text;
    });
  } catch (const RuntimeError&) {
    error = "the settings could not be saved: " + why;
    return false;
  }
  return true;
}

}  // namespace orv
