// The player's host without a window: its key map, how it pairs presses
// with the characters they type, how it enlarges the screen, where its
// screenshots go.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "platform/display/display.h"
#include "platform/display/render.h"
#include "platform/files/file_store.h"
#include "platform/sdl/crisp_scaler.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_key_events.h"
#include "platform/sdl/sdl_keymap.h"
#include "platform/sdl/sdl_presenters.h"
#include "tests/support/captures.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

TEST(SdlKeyMapTest, PhysicalKeysGiveTheirPcScanCodes) {
  struct Case {
    SDL_Scancode code;
    int scan;
    bool extended;
  };
  // Scan codes alone do not tell the keys apart: Enter and the keypad's Enter are both 28, Home
  // and the keypad's 7 both 71. The extended flag makes the difference, so both halves are
  // checked.
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, 1, false},      {SDL_SCANCODE_1, 2, false},
      {SDL_SCANCODE_0, 11, false},          {SDL_SCANCODE_BACKSPACE, 14, false},
      {SDL_SCANCODE_TAB, 15, false},        {SDL_SCANCODE_Q, 16, false},
      {SDL_SCANCODE_P, 25, false},          {SDL_SCANCODE_RETURN, 28, false},
      {SDL_SCANCODE_KP_ENTER, 28, true},    {SDL_SCANCODE_LCTRL, 29, false},
      {SDL_SCANCODE_RCTRL, 29, true},       {SDL_SCANCODE_A, 30, false},
      {SDL_SCANCODE_L, 38, false},          {SDL_SCANCODE_GRAVE, 41, false},
      {SDL_SCANCODE_LSHIFT, 42, false},     {SDL_SCANCODE_BACKSLASH, 43, false},
      {SDL_SCANCODE_NONUSHASH, 43, false},  {SDL_SCANCODE_Z, 44, false},
      {SDL_SCANCODE_M, 50, false},          {SDL_SCANCODE_SLASH, 53, false},
      {SDL_SCANCODE_KP_DIVIDE, 53, true},   {SDL_SCANCODE_RSHIFT, 54, false},
      {SDL_SCANCODE_LALT, 56, false},       {SDL_SCANCODE_RALT, 56, true},
      {SDL_SCANCODE_SPACE, 57, false},      {SDL_SCANCODE_CAPSLOCK, 58, false},
      {SDL_SCANCODE_F1, 59, false},         {SDL_SCANCODE_F10, 68, false},
      {SDL_SCANCODE_NUMLOCKCLEAR, 69, false}, {SDL_SCANCODE_SCROLLLOCK, 70, false},
      {SDL_SCANCODE_KP_7, 71, false},       {SDL_SCANCODE_HOME, 71, true},
      {SDL_SCANCODE_KP_8, 72, false},       {SDL_SCANCODE_UP, 72, true},
      {SDL_SCANCODE_KP_9, 73, false},       {SDL_SCANCODE_PAGEUP, 73, true},
      {SDL_SCANCODE_KP_4, 75, false},       {SDL_SCANCODE_LEFT, 75, true},
      {SDL_SCANCODE_KP_6, 77, false},       {SDL_SCANCODE_RIGHT, 77, true},
      {SDL_SCANCODE_KP_1, 79, false},       {SDL_SCANCODE_END, 79, true},
      {SDL_SCANCODE_KP_2, 80, false},       {SDL_SCANCODE_DOWN, 80, true},
      {SDL_SCANCODE_KP_3, 81, false},       {SDL_SCANCODE_PAGEDOWN, 81, true},
      {SDL_SCANCODE_KP_0, 82, false},       {SDL_SCANCODE_INSERT, 82, true},
      {SDL_SCANCODE_KP_PERIOD, 83, false},  {SDL_SCANCODE_DELETE, 83, true},
      {SDL_SCANCODE_NONUSBACKSLASH, 86, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.code));
    std::optional<PcKey> key = PcKeyFor(c.code);
    // An assertion, not an expectation: the lines below read through the optional, which must not
    // be empty then.
    ASSERT_TRUE(key);
    EXPECT_EQ(key->scan, c.scan);
    EXPECT_EQ(key->extended, c.extended);
  }
  // The window's own keys and keys a PC keyboard has not reach nobody.
  for (SDL_Scancode code : {SDL_SCANCODE_F11, SDL_SCANCODE_F12, SDL_SCANCODE_VOLUMEUP})
    EXPECT_FALSE(PcKeyFor(code)) << SDL_GetScancodeName(code);
}

TEST(SdlKeyMapTest, NoTwoKeysSendTheSameCode) {
  // From a scan code with its extended flag to the name of the first key that gave it, so that a
  // failure can name both keys of a clash.
  std::map<std::pair<int, bool>, std::string> seen;
  // Goes through every SDL number, so keys that the table above leaves out are checked against
  // each other too.
  for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
    const auto code = static_cast<SDL_Scancode>(i);
    std::optional<PcKey> key = PcKeyFor(code);
    if (!key || code == SDL_SCANCODE_NONUSHASH) continue;  // the ISO key beside Enter is backslash
    auto [it, fresh] = seen.emplace(std::make_pair(key->scan, key->extended), SDL_GetScancodeName(code));
    EXPECT_TRUE(fresh) << SDL_GetScancodeName(code) << " and " << it->second;
  }
}

// ---- Presses and the characters they type ----

SDL_Event KeyDown(SDL_Scancode code, Uint16 mod = KMOD_NONE, bool repeat = false) {
  // Zeroing the event leaves the key's state field at SDL_RELEASED in presses and releases alike:
  // these events differ by their type alone.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

SDL_Event KeyUp(SDL_Scancode code) {
  SDL_Event e = KeyDown(code);
  e.type = e.key.type = SDL_KEYUP;
  return e;
}

SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // Copies at most one byte less than the field holds. The event was zeroed, so the last byte
  // stays 0 and ends even a text that fills the field.
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

// "v30:97" is a press of scan code 30 typing character 97, "^30" its
// release, "+" the extended prefix.
std::string Describe(const std::vector<HostEvent>& events) {
  std::string out;
  for (const HostEvent& e : events) {
    if (!out.empty()) out += ' ';
    out += e.kind == HostEvent::Kind::KeyDown ? "v" : "^";
    if (e.extended) out += '+';
    out += std::to_string(e.scan);
    // A press without a character gets no colon, so "v30" is a press that typed nothing, not one
    // that typed character 0.
    if (e.has_character) out.append(":").append(std::to_string(e.character));
  }
  return out;
}

// The scan code comes from the key's place and the character from the text event, turned from
// UTF-8 into the PC code page: é is 130 there and ü 129. Text beyond what the waiting press can
// take arrives as a press of scan code 0 with its release.
TEST(SdlKeyEventsTest, PressesCarryTheCharacterTheLayoutTypes) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    const char* expected;
  };
  const Case cases[] = {
      {"a letter", {KeyDown(SDL_SCANCODE_A), Text("a")}, "v30:97"},
      {"a shifted letter", {KeyDown(SDL_SCANCODE_A, KMOD_LSHIFT), Text("A")}, "v30:65"},
      {"a German keyboard's z, where the US y is", {KeyDown(SDL_SCANCODE_Y), Text("z")}, "v21:122"},
      {"a French keyboard's é", {KeyDown(SDL_SCANCODE_2), Text("é")}, "v3:130"},
      {"a German ü", {KeyDown(SDL_SCANCODE_LEFTBRACKET), Text("ü")}, "v26:129"},
      {"Space", {KeyDown(SDL_SCANCODE_SPACE), Text(" ")}, "v57:32"},
      {"AltGr types what the layout gives", {KeyDown(SDL_SCANCODE_Q, KMOD_RALT), Text("@")}, "v16:64"},
      {"a character the code page has not", {KeyDown(SDL_SCANCODE_E, KMOD_RALT), Text("€")}, "v18"},
      {"an arrow at once", {KeyDown(SDL_SCANCODE_UP)}, "v+72"},
      {"Enter types nothing of the host's", {KeyDown(SDL_SCANCODE_RETURN)}, "v28"},
      {"the keypad follows the machine's Num Lock", {KeyDown(SDL_SCANCODE_KP_8), Text("8")}, "v72"},
      {"Ctrl with a letter", {KeyDown(SDL_SCANCODE_C, KMOD_LCTRL)}, "v46"},
      {"Alt with a letter", {KeyDown(SDL_SCANCODE_X, KMOD_LALT), Text("x")}, "v45"},
      {"host repeats are dropped with their text",
       {KeyDown(SDL_SCANCODE_A), Text("a"), KeyDown(SDL_SCANCODE_A, 0, true), Text("a"),
        KeyDown(SDL_SCANCODE_A, 0, true), Text("a"), KeyUp(SDL_SCANCODE_A)},
       "v30:97 ^30"},
      {"a release before any text", {KeyDown(SDL_SCANCODE_A), KeyUp(SDL_SCANCODE_A)}, "v30 ^30"},
      {"the next press sends the waiting one", {KeyDown(SDL_SCANCODE_A), KeyDown(SDL_SCANCODE_LCTRL)},
       "v30 v29"},
      {"text without a press (an input method)", {Text("ü")}, "v0:129 ^0"},
      {"more characters than presses", {KeyDown(SDL_SCANCODE_A), Text("ab")}, "v30:97 v0:98 ^0"},
      {"the window's own keys never arrive", {KeyDown(SDL_SCANCODE_F11), KeyUp(SDL_SCANCODE_F11)}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case, so that a press still waiting for text at the end of one cannot come out
    // in the next.
    KeyEventTranslator keys;
    std::vector<HostEvent> out;
    // Time stands at 0 and Flush is not called, so whatever comes out was let go by the events
    // themselves, not by the wait running out. That is how the arrow and Enter cases show that
    // those keys do not wait.
    for (const SDL_Event& e : c.events) keys.Take(e, 0, out);
    EXPECT_EQ(Describe(out), c.expected);
  }
}

TEST(SdlKeyEventsTest, APressWaitsOnlyAShortWhileForItsText) {
  KeyEventTranslator keys;
  std::vector<HostEvent> out;
  keys.Take(KeyDown(SDL_SCANCODE_A), 0, out);
  EXPECT_EQ(keys.deadline(), KeyEventTranslator::kTextWait);
  // One unit before the deadline the press is still held; at the deadline itself it goes out,
  // without a character. After that nothing waits, and the deadline is kForever.
  keys.Flush(KeyEventTranslator::kTextWait - 1, out);
  EXPECT_EQ(Describe(out), "");
  keys.Flush(KeyEventTranslator::kTextWait, out);
  EXPECT_EQ(Describe(out), "v30");
  EXPECT_EQ(keys.deadline(), kForever);
  // Its text, when it comes after all, would type the key a second time.
  keys.Take(Text("a"), KeyEventTranslator::kTextWait + 1, out);
  // The list has been growing since the start of the test, so a single "v30" means that the late
  // text added nothing. Text that no press came before would have given a press of scan code 0.
  EXPECT_EQ(Describe(out), "v30");
}

// ---- Enlarging the screen ----

TEST(CrispScaleTest, WholeFactorsCopyPixelsAndTheRestBlendsOnlyNeighbours) {
  struct Case {
    int source, output;
    int blended_at_most;  // output pixels that mix two source pixels
  };
  const Case cases[] = {
      {320, 1280, 0},   // 4 x: exact blocks
      {200, 1000, 0},   // 5 x
      {200, 960, 200},  // 4.8 x: at most one mixed row per source row
      {720, 1280, 720},  // the text screen's 9-pixel cells
      {400, 960, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.output));
    // One tap for each output pixel along one axis. A weight of 0 means a plain copy of the first
    // source pixel; otherwise the first and its next neighbour are mixed, with a weight in 256ths
    // below 256.
    std::vector<ScaleTap> taps = CrispTaps(c.source, c.output);
    ASSERT_EQ(static_cast<int>(taps.size()), c.output);
    // Starting from 0 lets the first tap be at 0 or 1; the check after the loop settles that it is
    // 0.
    int blended = 0, previous = 0;
    for (const ScaleTap& t : taps) {
      EXPECT_GE(t.first, previous);  // in order, nothing skipped back
      EXPECT_LE(t.first - previous, 1);  // and no source pixel left out
      previous = t.first;
      if (t.weight == 0) {
        EXPECT_EQ(t.second, t.first);
      } else {
        EXPECT_EQ(t.second, t.first + 1);
        EXPECT_LT(t.weight, 256u);
        ++blended;
      }
    }
    EXPECT_EQ(taps.front().first, 0);
    // A mixed last tap reaches one pixel beyond its first, so the last source pixel counts as
    // shown in either case: 319 for a source of 320.
    EXPECT_EQ(taps.back().first + (taps.back().weight ? 1 : 0), c.source - 1);
    EXPECT_LE(blended, c.blended_at_most);
  }
}

TEST(CrispScaleTest, ABlockEnlargedByWholeNumbersKeepsItsExactColour) {
  RgbImage image{4, 2, std::vector<uint8_t>(4 * 2 * 3, 0)};
  image.rgb[(1 * 4 + 2) * 3 + 0] = 200;  // pixel (2, 1) red 200
  // The filling is a mark: a pixel that still holds it was not written.
  std::vector<uint32_t> out(16 * 6, 0xDEADBEEF);
  CrispScaler scaler;
  // The buffer's rows are 16 pixels apart but the output is 12 wide, so the last four columns of
  // each row must keep their mark.
  scaler.Scale(image, out.data(), 16, 12, 6);  // 3 x 3 in a wider buffer
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 16; ++x) {
      // Source pixel (2, 1) covers columns 6 to 8 and rows 3 to 5. Red sits in bits 16 to 23, so
      // 200, which is 0xC8, gives 0xC80000 with the top byte 0.
      const uint32_t expected = x >= 12 ? 0xDEADBEEF : (x / 3 == 2 && y / 3 == 1 ? 0xC80000 : 0);
      ASSERT_EQ(out[y * 16 + x], expected) << x << "," << y;
    }
}

// A source image whose pixels all differ from their neighbours.
RgbImage PatternImage(int width, int height) {
  RgbImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  // One pixel to the right, a component is 3 x 37 = 111 further on modulo 251; one row down it is
  // 129 further at width 320 and 102 at width 720. None of these is 0, so neighbours differ in
  // every component.
  for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = static_cast<uint8_t>(i * 37 % 251);
  return image;
}

// The output pixels inside the rectangles, and their number.
std::vector<bool> Covered(const std::vector<OutputRect>& rects, int width, int height, long& area) {
  // Indexed by the width of the output, not by the pitch of the buffer it lies in: the columns
  // beyond the width have no place here.
  std::vector<bool> covered(static_cast<size_t>(width) * height, false);
  area = 0;
  for (const OutputRect& r : rects) {
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.x + r.width, width);
    EXPECT_LE(r.y + r.height, height);
    // Pixels that two rectangles share are counted twice, so the area is what gets written, not
    // merely what is covered.
    area += static_cast<long>(r.width) * r.height;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) covered[static_cast<size_t>(y) * width + x] = true;
  }
  return covered;
}

TEST(CrispScaleTest, OnlyWhatChangedIsWrittenAgainAndTheResultIsThatOfAWholeScale) {
  struct Size {
    int source_width, source_height, width, height;
  };
  // Whole factors, blended rows and columns, the text screen.
  const Size sizes[] = {{320, 200, 1280, 960}, {320, 200, 1000, 750}, {720, 400, 1280, 960}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    // Three spare columns at the end of each row, which the scaler must leave alone.
    const int pitch = size.width + 3;
    const long all = static_cast<long>(size.width) * size.height;
    RgbImage image = PatternImage(size.source_width, size.source_height);
    auto set_row = [&](int y, uint8_t value) {
      std::fill_n(&image.rgb[static_cast<size_t>(y) * size.source_width * 3], size.source_width * 3, value);
    };
    // Toggling a bit of the green component is sure to change the pixel, whatever it held.
    auto flip = [&](int x, int y) { image.rgb[(static_cast<size_t>(y) * size.source_width + x) * 3 + 1] ^= 0x40; };
    // Each step changes the image, then the scaler writes it over its last
    // output; at most that much of the output is in the rectangles.
    struct Step {
      std::function<void()> change;
      long most;
    };
    // The steps build on each other, as the image is not reset between them. In a source of 200
    // rows, the 30 rows of the rim at full width would be 15% of the output, more than the eighth
    // allowed, so the scaler has to leave out the middle between the two sides.
    const std::vector<Step> steps = {
        {[] {}, all},                        // the first, whole
        {[] {}, 0},                          // nothing changed
        {[&] { flip(3, 57); }, all / 50},    // one pixel
        // A circle's rim: a pixel at each end of some rows, not the rows between.
        {[&] { for (int y = 60; y < 90; ++y) flip(y - 60, y), flip(size.source_width - 1 - (y - 60), y); },
         all / 8},
        {[&] { set_row(0, 9); }, all},                           // the top edge
        {[&] { set_row(size.source_height - 1, 200); }, all},    // the bottom edge
        {[&] { for (int y = 40; y < 70; ++y) set_row(y, static_cast<uint8_t>(y)); }, all},
        {[&] { for (uint8_t& c : image.rgb) c = static_cast<uint8_t>(255 - c); }, all},  // all of it
    };
    // The same scaler and output serve all the steps, because what it writes depends on what it
    // wrote last.
    CrispScaler scaler;
    std::vector<uint32_t> out(static_cast<size_t>(pitch) * size.height, 0xDEADBEEF);
    for (size_t step = 0; step < steps.size(); ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      steps[step].change();
      const std::vector<uint32_t> before = out;
      const std::vector<OutputRect> rects = scaler.Scale(image, out.data(), pitch, size.width, size.height);
      std::vector<uint32_t> whole(out.size(), 0xDEADBEEF);
      // A scaler with no earlier output has to write everything, which makes its result the
      // measure for the partial writes. Both buffers began with the same mark, so comparing them
      // whole also checks the spare columns.
      CrispScaler fresh;
      fresh.Scale(image, whole.data(), pitch, size.width, size.height);
      ASSERT_TRUE(out == whole);
      // Every pixel that changed is in a rectangle.
      long area = 0;
      const std::vector<bool> covered = Covered(rects, size.width, size.height, area);
      for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < pitch; ++x) {
          const size_t at = static_cast<size_t>(y) * pitch + x;
          // A rectangle may hold pixels that did not change, but no changed pixel may lie outside
          // them all. The bounds below keep the surplus small.
          if (out[at] == before[at]) continue;
          // The column is tested first: it fails a change in the spare columns and keeps the
          // lookup within the row.
          ASSERT_TRUE(x < size.width && covered[static_cast<size_t>(y) * size.width + x]) << x << "," << y;
        }
      EXPECT_LE(area, steps[step].most);
      // Allows about two rectangles for each band of kBandRows output rows, enough for the two
      // sides of a rim.
      EXPECT_LE(rects.size(), static_cast<size_t>(2 * size.height / CrispScaler::kBandRows + 2));
    }
    // After Forget everything is written again, whatever the output holds.
    std::fill(out.begin(), out.end(), 0);
    // The image is the same as in the last step, so without this call the scaler would write
    // nothing, as in the second step, and the zeros would stay.
    scaler.Forget();
    const std::vector<OutputRect> rects = scaler.Scale(image, out.data(), pitch, size.width, size.height);
    long area = 0;
    const std::vector<bool> covered = Covered(rects, size.width, size.height, area);
    // With every pixel covered as well, an area of exactly the whole output means that no two
    // rectangles overlap.
    EXPECT_EQ(area, all);
    EXPECT_TRUE(std::all_of(covered.begin(), covered.end(), [](bool c) { return c; }));
  }
}

TEST(CrispScaleTest, TheScreenTakesTheLargest4By3RectangleInTheMiddle) {
  struct Case {
    int width, height;
    SDL_Rect expected;
  };
  // In 1920 x 1080 the height decides: 1080 x 4 / 3 = 1440 wide, with (1920 - 1440) / 2 = 240 at
  // each side. In 1000 x 500 the width of 666.7 is cut to 666, which leaves 167. In 800 x 900 the
  // width decides: 600 high, 150 from the top.
  const Case cases[] = {
      {1280, 960, {0, 0, 1280, 960}},
      {1920, 1080, {240, 0, 1440, 1080}},
      {1000, 500, {167, 0, 666, 500}},
      {800, 900, {0, 150, 800, 600}},
  };
  for (const Case& c : cases) {
    const SDL_Rect r = AspectRectangle(c.width, c.height);
    // SDL_Rect has no comparison of its own; as vectors the four numbers can be compared, and are
    // printed on a failure.
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}),
              (std::vector<int>{c.expected.x, c.expected.y, c.expected.w, c.expected.h}))
        << c.width << " x " << c.height;
  }
}

// ---- Screenshots ----

TEST(ScreenshotTest, TakesTheLowestFreeNumberFrom001) {
  TempDir dir;
  Display display;
  display.SetScreenMode(13);
  const char* expected[] = {"orvantis-001.png", "orvantis-002.png", "orvantis-003.png"};
  FileStore store;
  for (const char* name : expected)
    EXPECT_EQ(SaveScreenshot(display, dir.path(), store).filename(), name);
  // A gap below the highest number is filled first: 003 is still there, yet 002 is next.
  std::filesystem::remove(dir.path() / "orvantis-002.png");
  EXPECT_EQ(NextScreenshotPath(dir.path()).filename(), "orvantis-002.png");
  // The picture is the screen at its own size, in its own colours.
  std::optional<RgbImage> shot = ReadPng((dir.path() / "orvantis-001.png").string());
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->rgb, RenderScreen(display).rgb);
}

// A name taken by anything, a link that leads nowhere included, is
// skipped: the picture never goes where a link planted there points.
TEST(ScreenshotTest, NeverWritesThroughALinkOrOverAnything) {
  TempDir dir;
  namespace fs = std::filesystem;
  fs::create_directory("elsewhere");
  dir.Write("elsewhere/kept.txt", "kept");
  // fs::exists follows links and says false for this one, so a search for a free number that
  // relied on it alone would take 001.
  fs::create_symlink("elsewhere/planted.png", "orvantis-001.png");  // leads nowhere
  fs::create_symlink("elsewhere/kept.txt", "orvantis-002.png");
  fs::create_directory("orvantis-003.png");
  Display display;
  display.SetScreenMode(13);
  FileStore store;
  EXPECT_EQ(SaveScreenshot(display, dir.path(), store).filename(), "orvantis-004.png");
  // Writing through the first link would have created this file, and through the second would have
  // changed kept.txt. That both names are still links shows that they were not replaced either.
  EXPECT_FALSE(fs::exists("elsewhere/planted.png"));
  EXPECT_EQ(dir.Read("elsewhere/kept.txt"), "kept");
  EXPECT_TRUE(fs::is_symlink("orvantis-001.png"));
  EXPECT_TRUE(fs::is_symlink("orvantis-002.png"));
  std::vector<std::string> names = dir.Names();
  // Sorted so that the order in which the names are listed does not matter. The full list also
  // shows that no temporary file stayed behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"elsewhere", "orvantis-001.png", "orvantis-002.png",
                                             "orvantis-003.png", "orvantis-004.png"}));
  std::optional<RgbImage> shot = ReadPng((dir.path() / "orvantis-004.png").string());
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->rgb, RenderScreen(display).rgb);
}

}  // namespace
}  // namespace orv
