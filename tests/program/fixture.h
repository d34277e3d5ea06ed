#pragma once
// Small data files in the game's formats, written into a fresh temporary
// directory (TempDir) that the test works in, and helpers to read the
// screens back.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "frontend/menu_pictures.h"
#include "platform/core/errors.h"
#include "platform/files/screen_file.h"
#include "program/program.h"
#include "tests/support/error_of.h"
#include "tests/support/high_scores.h"
#include "tests/support/rig.h"
#include "tests/support/temp_dir.h"

namespace orv::testing {

// `count` number items, one a line, item k (from 0) being value(k).
inline std::string NumberItems(int count, const std::function<int(int)>& value) {
  std::string s;
  for (int k = 0; k < count; ++k) s += std::to_string(value(k)) + "\r\n";
  return s;
}

// The numbers as the game writes them: sign position, digits, one blank.
inline std::string WrittenNumbers(const std::vector<int>& numbers) {
  std::string s;
  for (int v : numbers) s.append(v < 0 ? "" : " ").append(std::to_string(v)).append(" ");
  return s;
}

// A whole screen in the screen-file format, every pixel `colour`.
inline std::string ScreenFile(uint8_t colour) {
  return screen_file::Header(0, screen_file::kWholeScreen) +
         std::string(screen_file::kWholeScreen, static_cast<char>(colour));
}

struct Record {
  int column, row, colour;
  std::string text;
};

// credits.dat / fwrem.dat: column, row, colour and a quoted text a line.
inline std::string RecordFile(const std::vector<Record>& records) {
  std::string s;
  for (const Record& r : records)
    s += std::to_string(r.column) + "," + std::to_string(r.row) + "," +
         std::to_string(r.colour) + ",\"" + r.text + "\"\r\n";
  return s;
}

// 24 credit records on rows 1 to 24: the first `lines` with text, the rest empty.
inline std::string CreditsFile(int lines) {
  std::vector<Record> records;
  for (int n = 1; n <= 24; ++n)
    records.push_back({3, n, 0, n <= lines ? "Credit " + std::to_string(n) : ""});
  return RecordFile(records);
}

// The loading picture: 192 x 44 pixels whose bytes count up from 1.
inline int LoadingPictureItem(int k) {
  if (k == 0) return 192 * 8;
  if (k == 1) return 44;
  int low = (2 * k) % 256, high = (2 * k + 1) % 256;
  int v = 256 * high + low;
  return v >= 32768 ? v - 65536 : v;
}

// Item k of a sprite-array file with `images` of {first element, width,
// height}: their headers (w x 8, h), and elsewhere a number of its own,
// k + offset, so that every element shows where it came from.
inline int SpriteItem(int k, const std::vector<std::array<int, 3>>& images, int offset) {
  for (const auto& [first, width, height] : images) {
    if (k == first) return width * 8;
    if (k == first + 1) return height;
  }
  return k + offset;
}

// The menu pictures, 8 x 1 pixels each, at the starts of their ranges.
inline int MenuFontItem(int k) {
  static const std::vector<std::array<int, 3>> pictures = [] {
    std::vector<std::array<int, 3>> firsts;
    for (int i = 0; i < menu_pictures::kEntries; ++i) {
      firsts.push_back({menu_pictures::kMarkFirst[i], 8, 1});
      firsts.push_back({menu_pictures::kItemFirst[i], 8, 1});
    }
    return firsts;
  }();
  return SpriteItem(k, pictures, 1);
}

// The player's ship 19 x 16 and the two enemies 31 x 15.
inline int ShipsItem(int k) { return SpriteItem(k, {{0, 19, 16}, {154, 31, 15}, {389, 31, 15}}, 1000); }

// Every file the four stages read, small but well formed.
inline void WriteAllResources(const TempDir& dir) {
  dir.Write("loading.ary", NumberItems(4226, LoadingPictureItem));
  dir.Write("highscre.dat", BlankHighScores());
  dir.Write("menufont.ary", NumberItems(menu_pictures::kLastElement + 1, MenuFontItem));
  dir.Write("ships.ary", NumberItems(624, ShipsItem));
  dir.Write("setup.dat", "128\r\n");
  dir.Write("tamvelin.gra", ScreenFile(1));
  dir.Write("presents.gra", ScreenFile(2));
  dir.Write("orvantis.gra", ScreenFile(3));
  dir.Write("credits.dat", CreditsFile(3));
  dir.Write("fwrem.dat", RecordFile({{1, 1, 15, "Thanks for playing"}, {1, 10, 3, "Bye"}}));
}

// Row `row` of the text screen, `count` characters from `column` on.
inline std::string TextAt(const Display& d, int row, int column, int count) {
  std::string s;
  for (int c = column; c < column + count; ++c) s += static_cast<char>(d.Cell(row, c).character);
  return s;
}

// The headless host that also keeps every screen it was shown, and when.
class SnapshotHost : public HeadlessHost {
 public:
  void Present(const Display& display) override {
    HeadlessHost::Present(display);
    frames.push_back(display.pixels());
    frame_times.push_back(Now());
  }
  std::vector<std::array<uint8_t, Display::kWidth * Display::kHeight>> frames;
  std::vector<Nanos> frame_times;
};

struct SnapshotRig {
  SnapshotHost host;
  Machine machine{host};
  SharedState state{machine};
};

// A graphics screen as the stages find it after the loading screen.
inline void GraphicsScreen(Machine& m) {
  m.SetScreenMode(13);
  m.SetTextWindow(1, 25);
}

// The error screen's second row, as far as its message goes.
inline std::string ErrorLine(const Display& d) { return TextAt(d, 2, 1, 40); }

inline std::string RegularErrorLine(int number) {
  std::string s = " Regular error: Error number " + std::to_string(number) + " ";
  return s + std::string(40 - s.size(), ' ');
}

}  // namespace orv::testing
