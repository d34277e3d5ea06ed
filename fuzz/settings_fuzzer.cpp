// The settings file, writer then reader: of any file the reader takes, and
// any change a run may leave (the first bytes of the input choose it), the
// writer's file reads back without a problem, with the values it meant to
// set and every other setting as the file had it; a run that changed
// nothing leaves the file to the byte. A file the reader refuses is told
// with its line, or as no text file.

#include <SDL_gamecontroller.h>

#include "fuzz/fuzz_support.h"
#include "platform/sdl/settings.h"

namespace orv::fuzz {

namespace {

constexpr size_t kChangeBytes = 8;

int16_t Word(const uint8_t* data) { return static_cast<int16_t>(data[0] | data[1] << 8); }

// What a run leaves, from the first bytes: which values changed, and to what.
RememberedSettings RunLeaves(const RememberedSettings& start, const uint8_t* data) {
  RememberedSettings now = start;
  const uint8_t which = data[0];
  if (which & 1) {
    now.x = Word(data + 1);
    now.y = Word(data + 3) / 2;
  }
  if (which & 2) {
    now.width = 320 + static_cast<uint16_t>(Word(data + 1)) % 16000;
    now.height = 240 + static_cast<uint16_t>(Word(data + 3)) % 16000;
  }
  if (which & 4) now.fullscreen = !now.fullscreen;
  if (which & 8) now.volume = data[5] % 101;
  if (which & 16) now.mute = !now.mute;
  return now;
}

// The values the writer means to set, as settings_writer.cpp sets them:
// those that the run changed from `start` to `now` (a place or a size only
// whole), over those of the file.
RememberedSettings Meant(const RememberedSettings& file, const RememberedSettings& start,
                         const RememberedSettings& now) {
  RememberedSettings meant = file;
  if ((now.x != start.x || now.y != start.y) && now.x && now.y) {
    meant.x = now.x;
    meant.y = now.y;
  }
  if ((now.width != start.width || now.height != start.height) && now.width && now.height) {
    meant.width = now.width;
    meant.height = now.height;
  }
  if (now.fullscreen != start.fullscreen) meant.fullscreen = now.fullscreen;
  if (now.volume != start.volume) meant.volume = now.volume;
  if (now.mute != start.mute) meant.mute = now.mute;
  return meant;
}

bool SameKeys(const Settings& a, const Settings& b) {
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    const auto key = static_cast<SDL_Scancode>(code);
    const std::optional<PcKey> x = a.keys.PcKeyFor(key), y = b.keys.PcKeyFor(key);
    if (x.has_value() != y.has_value() || (x && (x->scan != y->scan || x->extended != y->extended)) ||
        a.keys.TypesCharacter(key) != b.keys.TypesCharacter(key) ||
        a.keys.GivesNothing(key) != b.keys.GivesNothing(key) ||
        a.host_keys.ActionFor(key) != b.host_keys.ActionFor(key))
      return false;
  }
  for (PadInput input = 0; input < kPadInputs; ++input) {
    const std::optional<PcKey> x = a.pad.KeyFor(input), y = b.pad.KeyFor(input);
    if (x.has_value() != y.has_value() || (x && (x->scan != y->scan || x->extended != y->extended)))
      return false;
  }
  return true;
}

}  // namespace

}  // namespace orv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  if (size < fuzz::kChangeBytes) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + fuzz::kChangeBytes,
                         size - fuzz::kChangeBytes);
  std::string problem;
  const Settings before = ParseSettings(text, problem);
  if (!problem.empty()) {
    if (!problem.starts_with("line ") && problem != "it is no text file")
      fuzz::Finding("a problem told without its line: " + problem);
    return 0;
  }
  // The run may start from other values than the file's (--volume, or the
  // player edited the file while it ran).
  RememberedSettings start = before.remembered;
  if (data[0] & 32) start.volume = data[6] % 101;
  if (data[0] & 64) start.mute = !start.mute;
  const RememberedSettings now = fuzz::RunLeaves(start, data);
  const std::string written = RememberChanges(text, start, now);
  if (now == start && written != text) fuzz::Finding("nothing changed, and the file did");
  const Settings after = ParseSettings(written, problem);
  if (!problem.empty()) fuzz::Finding("the writer's file is refused: " + problem);
  if (!(after.remembered == fuzz::Meant(before.remembered, start, now)))
    fuzz::Finding("the writer's file does not read back to the values it meant");
  if (after.grab_in_window != before.grab_in_window || after.mute_unfocused != before.mute_unfocused ||
      !fuzz::SameKeys(before, after))
    fuzz::Finding("the writer changed a setting it did not mean to");
  return 0;
}
