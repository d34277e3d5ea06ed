// The settings file: reading good and broken ones, writing back what a run
// changed, where it lives, and the window a run opens from it.

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "platform/sdl/settings.h"
#include "platform/sdl/window_choice.h"
#include "tests/sdl/sdl_rig.h"
#include "tests/support/in_child.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Feeds literal settings texts and real files through the settings reader and writer, and
// remembered values through the choice of window, and compares what comes out with fixed values.
// ParseSettings turns a text into Settings and reports the first problem; ReadSettings does the
// same from a path and hands back the raw text too. RememberChanges edits a text by the difference
// between two RememberedSettings, and KeepSettings does that to a file on disk. Many expectations
// are PC scan codes or whole file texts, so a changed default, message or line layout shows up
// here.
Settings Parse(const std::string& text) {
  std::string problem;
  Settings settings = ParseSettings(text, problem);
  EXPECT_EQ(problem, "") << text;
  return settings;
}

// Folds the three things a key lookup can tell into one string, so that a single EXPECT_EQ
// compares them and prints them readably. The plus sign marks an extended key: scan 72 with the
// flag set gives "+72", without it "72", and an empty optional gives "none".
std::string PcKeyText(std::optional<PcKey> key) {
  if (!key) return "none";
  return std::string(key->extended ? "+" : "").append(std::to_string(key->scan));
}

TEST(SettingsReaderTest, AnEmptyFileOrOneOfCommentsGivesTheDefaults) {
  // The third text begins with the three bytes of a UTF-8 byte-order mark directly before a
  // comment. If the mark were taken for content, that line would no longer start with the
  // semicolon and would be reported as broken.
  for (const char* text : {"", "; nothing here\n\n# nor here\n", "\xEF\xBB\xBF; with a BOM\n"}) {
    const Settings s = Parse(text);
    EXPECT_EQ(s.remembered, RememberedSettings{});
    EXPECT_FALSE(s.grab_in_window);
    EXPECT_FALSE(s.mute_unfocused);
    // Left Ctrl on the keyboard and button A on the pad share scan 29 by default, so both lines
    // have to be changed if the game's default key for that action moves.
    EXPECT_EQ(PcKeyText(s.keys.PcKeyFor(SDL_SCANCODE_LCTRL)), "29");
    EXPECT_EQ(PcKeyText(s.pad.KeyFor(PadButton(SDL_CONTROLLER_BUTTON_A))), "29");
    EXPECT_EQ(s.host_keys.ActionFor(SDL_SCANCODE_F11), HostAction::Fullscreen);
    EXPECT_EQ(s.host_keys.ActionFor(SDL_SCANCODE_F8), HostAction::Mute);
    EXPECT_EQ(s.host_keys.ActionFor(SDL_SCANCODE_F9), HostAction::VolumeDown);
    EXPECT_EQ(s.host_keys.ActionFor(SDL_SCANCODE_F10), HostAction::VolumeUp);
    EXPECT_EQ(s.host_keys.ActionFor(SDL_SCANCODE_F12), HostAction::Screenshot);
    // An unset count is nullopt and not 0, because 0 can be written in the file as a value of its
    // own; the next test reads KEEP = 0 and expects exactly that.
    EXPECT_EQ(s.kept_runs, std::nullopt);
    EXPECT_EQ(s.server, "");
    EXPECT_EQ(s.server_timeout, std::nullopt);
  }
}

TEST(SettingsReaderTest, EverySettingAsThePlayerWritesIt) {
  // The first lines end in CR LF and the later ones in LF, section and setting names come in mixed
  // case, and a colon stands in for the equals sign once. Yes, on, true and 1 each switch
  // something on, so the four spellings are covered by four different settings.
  const Settings s = Parse(
      "; mine\r\n"
      "[Window]\r\n"
      "x = -20\r\n"
      "y: 40\r\n"
      "WIDTH = 800\r\n"
      "height = 600   ; a comment after the value\r\n"
      "fullscreen = Yes\r\n"
      "grab_keyboard = on\r\n"
      "[sound]\n"
      "volume = 70\n"
      "mute = true\n"
      "mute_unfocused = 1\n"
      "[keys]\n"
      "w = Up\n"
      "Right Ctrl = Left Ctrl\n"
      "Left Alt = none\n"
      "Equals = Keypad +\n"
      "CapsLock = Esc\n"
      "[pad]\n"
      "x = Space\n"
      "left trigger = Alt\n"
      "A = none\n"
      "[host]\n"
      "mute = M\n"
      "volume_up = none\n"
      "[Record]\n"
      "KEEP = 0\n"
      "[online]\n"
      "server = https://hall.example.org/orvantis/  ; the club's\n"
      "timeout = 5\n");
  // The fields stand in the order x, y, width, height, fullscreen, volume, mute, so -20 and 40 are
  // the place and 70 is the volume. The other initialisers in these tests use the same order
  // without naming the fields.
  EXPECT_EQ(s.remembered, (RememberedSettings{-20, 40, 800, 600, true, 70, true}));
  EXPECT_TRUE(s.grab_in_window);
  EXPECT_TRUE(s.mute_unfocused);
  // The cursor key Up is the extended 72; a plain 72 is the 8 of the numeric keypad. Losing the
  // flag would therefore give the game another key, which the plus sign makes visible.
  EXPECT_EQ(PcKeyText(s.keys.PcKeyFor(SDL_SCANCODE_W)), "+72");
  EXPECT_FALSE(s.keys.TypesCharacter(SDL_SCANCODE_W));  // a rebound key types no 'w'
  EXPECT_TRUE(s.keys.TypesCharacter(SDL_SCANCODE_Q));
  // Right Ctrl is bound to Left Ctrl, so the plain 29 is expected here; on a PC keyboard the right
  // key's own code is the same 29 with the extended flag.
  EXPECT_EQ(PcKeyText(s.keys.PcKeyFor(SDL_SCANCODE_RCTRL)), "29");
  EXPECT_EQ(PcKeyText(s.keys.PcKeyFor(SDL_SCANCODE_LALT)), "none");
  EXPECT_EQ(PcKeyText(s.keys.PcKeyFor(SDL_SCANCODE_EQUALS)), "78");
  EXPECT_EQ(PcKeyText(s.keys.PcKeyFor(SDL_SCANCODE_CAPSLOCK)), "1");
  EXPECT_EQ(PcKeyText(s.keys.PcKeyFor(SDL_SCANCODE_LCTRL)), "29");  // untouched
  EXPECT_EQ(PcKeyText(s.pad.KeyFor(PadButton(SDL_CONTROLLER_BUTTON_X))), "57");
  EXPECT_EQ(PcKeyText(s.pad.KeyFor(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, true))), "56");
  EXPECT_EQ(PcKeyText(s.pad.KeyFor(PadButton(SDL_CONTROLLER_BUTTON_A))), "none");
  // B is not named in the text and keeps its default 56, although the left trigger now gives 56 as
  // well. Two inputs may thus share one PC key, and binding one does not take the key from the
  // other.
  EXPECT_EQ(PcKeyText(s.pad.KeyFor(PadButton(SDL_CONTROLLER_BUTTON_B))), "56");
  EXPECT_EQ(s.host_keys.ActionFor(SDL_SCANCODE_M), HostAction::Mute);
  // Giving mute the key M moves the action and does not add a second key for it, so F8 is left
  // without an action. F10 loses its own because volume_up is set to none.
  EXPECT_EQ(s.host_keys.ActionFor(SDL_SCANCODE_F8), std::nullopt);
  EXPECT_EQ(s.host_keys.ActionFor(SDL_SCANCODE_F10), std::nullopt);
  EXPECT_EQ(s.kept_runs, 0);
  // The address keeps its colon, its slashes and the closing slash. The value ends at the blanks
  // before the semicolon, so neither they nor the remark after them reach the stored text.
  EXPECT_EQ(s.server, "https://hall.example.org/orvantis/");
  EXPECT_EQ(s.server_timeout, 5);
}

// One grammar: blanks around a line do not count, so an indented line is
// a line like any other; a line may be as long as it likes; a byte-order
// mark is no part of the first line.
TEST(SettingsReaderTest, ALineCountsTheSameWhereverItStands) {
  // The last line ends in a lone CR with no LF after it, and 30 must still be read as a number.
  // The two runs of 300 characters would overflow or split in a reader with a short line buffer,
  // and the rest of such a split line would be reported as a broken line of its own.
  const Settings s = Parse(
      "\xEF\xBB\xBF[window]   ; placed by hand\r\n"
      "  x = 7\r\n"
      "\ty\t=\t8\t\r\n"
      "# " + std::string(300, 'x') + "\r\n"
      "[keys] # mine\r\n"
      "    W = Up   ; " + std::string(300, 'y') + "\r\n"
      "[sound]\r\n"
      "volume = 30\r");
  EXPECT_EQ(s.remembered.x, 7);
  EXPECT_EQ(s.remembered.y, 8);
  EXPECT_EQ(s.remembered.volume, 30);
  EXPECT_EQ(PcKeyText(s.keys.PcKeyFor(SDL_SCANCODE_W)), "+72");
}

TEST(SettingsReaderTest, ABrokenFileSaysWhereAndWhatAndGivesTheDefaults) {
  // The messages are compared to the letter, with lines counted from 1. Where a line has two
  // faults the order of checks shows: the second volume, 101, is told as out of range and not as a
  // repeat. Repeats are found by meaning and not by spelling, so Enter clashes with Return, and a
  // section that is opened a second time still remembers the names from the first.
  const struct {
    // A std::string and not a plain pointer, because the last text holds a zero byte at which a C
    // string would end. Its length of 14 is 7 for the section line with its newline, 6 for "W =
    // Up" and 1 for the zero byte.
    std::string text;
    const char* problem;
  } cases[] = {
      {"[window]\nx = ten\n", "line 2: \"ten\" is no whole number from -100000 to 100000"},
      {"[window]\nwidth = 100\n", "line 2: \"100\" is no whole number from 320 to 16384"},
      {"[sound]\nvolume = 80\nvolume = 101\n", "line 3: \"101\" is no whole number from 0 to 100"},
      {"[window]\nfullscreen = maybe\n", "line 2: \"maybe\" is neither yes nor no"},
      {"[window\n", "line 1: neither a [section], a name = value pair nor a comment"},
      {"[sound]\n\njust words\n", "line 3: neither a [section], a name = value pair nor a comment"},
      {"volume = 60\n", "line 1: \"volume\" comes before any [section]"},
      {"[colours]\nred = 1\n",
       "line 1: [colours] is no section of the game's (window, sound, keys, pad, host, record, online)"},
      {"[window]\nx = 1\n[Colours]\n; nothing in it\n",
       "line 3: [Colours] is no section of the game's (window, sound, keys, pad, host, record, online)"},
      {"[sound]\nvolume = 20\nmute = no\nVOLUME = 30\n",
       "line 4: \"VOLUME\" is given twice in [sound] (first on line 2)"},
      {"[keys]\nReturn = Up\n[window]\nx = 1\n[keys]\nEnter = Down\n",
       "line 6: \"Enter\" is given twice in [keys] (first on line 2)"},
      {"[keys] more\n", "line 1: neither a [section], a name = value pair nor a comment"},
      {"[sound]\n = 5\n", "line 2: neither a [section], a name = value pair nor a comment"},
      {"[window]\nx = 10;no blank before\n",
       "line 2: \"10;no blank before\" is no whole number from -100000 to 100000"},
      {"[window]\ncolour = red\n",
       "line 2: \"colour\" is no setting of [window] (x, y, width, height, fullscreen, grab_keyboard)"},
      {"[sound]\nloud = yes\n", "line 2: \"loud\" is no setting of [sound] (volume, mute, mute_unfocused)"},
      {"[keys]\nFoo = Up\n", "line 2: \"Foo\" is no key name SDL knows"},
      {"[keys]\nW = F11\n", "line 2: \"F11\" is no key of the PC keyboard"},
      {"[keys]\nW = \n", "line 2: \"\" is no key of the PC keyboard"},
      {"[pad]\nZ = Up\n", "line 2: \"Z\" is no button or stick of a game controller"},
      {"[host]\nzoom = F1\n",
       "line 2: \"zoom\" is no key of the window's (fullscreen, screenshot, mute, volume_down, volume_up)"},
      {"[host]\nmute = Nothing\n", "line 2: \"Nothing\" is no key name SDL knows"},
      {"[record]\nkeep = -1\n", "line 2: \"-1\" is no whole number from 0 to 100000"},
      {"[record]\nkeep = all\n", "line 2: \"all\" is no whole number from 0 to 100000"},
      {"[record]\nfolder = runs\n", "line 2: \"folder\" is no setting of [record] (keep)"},
      {"[online]\nserver = hall.example.org\n",
       "line 2: \"hall.example.org\" is no server's address (http://... or https://...)"},
      {"[online]\nserver = http://\n", "line 2: \"http://\" is no server's address (http://... or https://...)"},
      {"[online]\ntimeout = 0\n", "line 2: \"0\" is no whole number from 1 to 600"},
      {"[online]\nname = ACE\n", "line 2: \"name\" is no setting of [online] (server, timeout)"},
      {"[online]\nserver = http://a\nServer = http://b\n",
       "line 3: \"Server\" is given twice in [online] (first on line 2)"},
      // The first fault is told, whichever kind it is.
      {"[window]\nx = ten\n[bad\n", "line 2: \"ten\" is no whole number from -100000 to 100000"},
      {"[bad\n[window]\nx = ten\n", "line 1: neither a [section], a name = value pair nor a comment"},
      {std::string("[keys]\nW = Up\0\n", 14), "it is no text file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string problem;
    const Settings s = ParseSettings(c.text, problem);
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(s.remembered, RememberedSettings{});  // none of the good lines either
    // 17 is the default scan code of W. Together with the line above it shows that a fault drops
    // the bindings as well as the remembered values, so a caller gets a full set of defaults and
    // not a half-read mixture.
    EXPECT_EQ(PcKeyText(s.keys.PcKeyFor(SDL_SCANCODE_W)), "17");
  }
}

TEST(SettingsReaderTest, AFileThatCannotBeReadIsToldAndAMissingOneIsNot) {
  TempDir dir;
  const SettingsFile missing = ReadSettings(dir.path() / "orvantis.ini");
  EXPECT_EQ(missing.problem, "");
  EXPECT_EQ(missing.settings.remembered, RememberedSettings{});
  // An empty path is treated like a missing file and gives no problem, so a caller without a path
  // needs no check of its own.
  EXPECT_EQ(ReadSettings("").problem, "");

  // A folder exists under the name, so this is not the silent case of a missing file. The message
  // is the path, the reason and what the game does about it, joined in that order.
  fs::create_directory(dir.path() / "folder.ini");
  EXPECT_EQ(ReadSettings(dir.path() / "folder.ini").problem,
            (dir.path() / "folder.ini").string() +
                ": it is no regular file; the game uses its default settings and leaves the file as it is");

  // The text is 8 bytes of section line and 70000 newlines, 70008 bytes against a limit of 65536.
  // Blank lines are good grammar, so the size is the one thing that can be refused here.
  dir.Write("big.ini", "[sound]\n" + std::string(70000, '\n'));
  EXPECT_EQ(ReadSettings(dir.path() / "big.ini").problem,
            (dir.path() / "big.ini").string() +
                ": larger than 64 KiB; the game uses its default settings and leaves the file as it is");

  dir.Write("good.ini", "[sound]\nvolume = 20\n");
  const SettingsFile good = ReadSettings(dir.path() / "good.ini");
  EXPECT_EQ(good.problem, "");
  EXPECT_EQ(good.settings.remembered.volume, 20);
  // The raw text is handed back beside the parsed settings, byte for byte, with its last newline.
  EXPECT_EQ(good.text, "[sound]\nvolume = 20\n");
}

// A named pipe at the name would block the start until someone wrote to
// it; it is refused at once, as anything else that is no regular file.
TEST(SettingsReaderTest, ANamedPipeIsRefusedAtOnce) {
  TempDir dir;
  // The name is relative while the checks below look under dir.path(), so the test counts on the
  // temporary folder being the working directory while dir lives.
  ASSERT_EQ(mkfifo("orvantis.ini", 0600), 0);
  // The read runs in a child process because a blocking open could not be ended from within the
  // test. The child's string comes back as end.told and its return value as end.status; if the
  // alarm kills it, the status is not 0.
  const ChildEnd end = InChild([&](std::string& problem) {
    alarm(5);  // a read that blocks ends the child, and the test fails
    problem = ReadSettings(dir.path() / "orvantis.ini").problem;
    return 0;
  });
  EXPECT_EQ(end.status, 0);
  const std::string& problem = end.told;
  EXPECT_EQ(problem, (dir.path() / "orvantis.ini").string() +
                         ": it is no regular file; the game uses its default settings and leaves "
                         "the file as it is");
  // Nor is it written at the end.
  std::string error;
  // The volume of 80 differs from the default, so there is a real change to save and the call
  // cannot stop early for want of one. It still returns true: leaving something that is no regular
  // file alone counts as done and not as a failure.
  EXPECT_TRUE(KeepSettings(dir.path() / "orvantis.ini", RememberedSettings{},
                           RememberedSettings{std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                              false, 80, false},
                           error));
  // A save that put a new file in the place of the name would turn the pipe into a regular file,
  // which this would show.
  EXPECT_TRUE(fs::is_fifo(dir.path() / "orvantis.ini"));
}

TEST(SettingsReaderTest, TheReadmesExampleIsAGoodFile) {
  std::ifstream in(fs::path(ORV_SOURCE_DIR) / "README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), {});
  const size_t start = readme.find("```ini\n");
  // A README that could not be opened reads as an empty string, so it stops here too, as does one
  // without an ini block.
  ASSERT_NE(start, std::string::npos);
  const size_t end = readme.find("```", start + 7);
  // The opening fence with its language and newline is 7 characters long, so the text starts at
  // start + 7 and its length is end - start - 7. Parse also expects that the text gives no
  // problem, so an example with a misspelt setting fails here.
  const Settings s = Parse(readme.substr(start + 7, end - start - 7));
  // These numbers repeat what the README's first ini block says; whoever edits that block has to
  // change them with it.
  EXPECT_EQ(s.remembered, (RememberedSettings{100, 60, 1280, 960, false, 50, false}));
  EXPECT_EQ(PcKeyText(s.keys.PcKeyFor(SDL_SCANCODE_D)), "+77");
  EXPECT_EQ(PcKeyText(s.pad.KeyFor(PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER))), "20");
}

// ---- Writing back ----

RememberedSettings Changed(std::function<void(RememberedSettings&)> change) {
  // Begins with the defaults, not with the state a test calls start. Where that state is something
  // else, the callback first assigns it whole and then alters single fields, so that nothing but
  // those fields counts as changed.
  RememberedSettings r;
  change(r);
  return r;
}

TEST(SettingsWriterTest, OnlyWhatChangedIsSetAndEveryOtherLineStays) {
  // This is what the run began with, and a change is measured against it and not against the
  // file's text. A file that says volume = 20 is still set to 0 when the run went from 50 to 0,
  // and a file that says 5 would be left alone if the run had stayed at 50.
  const RememberedSettings start{10, 20, 800, 600, false, 50, false};
  const struct {
    const char* name;
    std::string text;
    // What the run ended with. The two halves of a place belong together: y goes from 20 to 21 in
    // the last case and the file gets both x = 10 and y = 21, since one coordinate alone would not
    // say where the window was.
    RememberedSettings now;
    // The whole file, so untouched lines, line ends and blanks count too. A comment keeps its
    // column while there is room: 5 and six blanks take 7 characters, and so do 100 and four
    // blanks. With a single blank after the 5 there are 2 characters for the 3 digits, so the
    // comment moves right and one blank stays. A last line without a newline gets one before a new
    // section follows.
    std::string expected;
  } cases[] = {
      {"nothing changed: the file to the byte", "[sound]\nvolume=50", start, "[sound]\nvolume=50"},
      {"a fresh file", "", Changed([&](auto& r) { r = start; r.volume = 70; }),
       "; Orvantis settings: the window and the sound as they were left, and keys of\n"
       "; your own. \"orvantis --help\" and the README tell what can be set here.\n"
       "\n[sound]\nvolume = 70\n"},
      {"in place, comments and keys kept",
       "; mine\n[window]\nx = 10   ; where I like it\ny = 20\n\n[keys]\nW = Up\n",
       Changed([&](auto& r) { r = start; r.x = 30; }),
       "; mine\n[window]\nx = 30   ; where I like it\ny = 20\n\n[keys]\nW = Up\n"},
      {"a comment after the value keeps its column", "[sound]\nvolume = 5      ; quiet\n",
       Changed([&](auto& r) { r = start; r.volume = 100; }), "[sound]\nvolume = 100    ; quiet\n"},
      {"and one blank at least before it", "[sound]\nvolume = 5 ; quiet\n",
       Changed([&](auto& r) { r = start; r.volume = 100; }), "[sound]\nvolume = 100 ; quiet\n"},
      {"new lines at the end of their section",
       "[window]\nfullscreen = no\n\n[keys]\nW = Up\n",
       Changed([&](auto& r) { r = start; r.width = 1024; r.height = 768; }),
       "[window]\nfullscreen = no\nwidth = 1024\nheight = 768\n\n[keys]\nW = Up\n"},
      {"after a byte-order mark, in the first section", "\xEF\xBB\xBF[sound]\nvolume = 20\n",
       Changed([&](auto& r) { r = start; r.volume = 0; }), "\xEF\xBB\xBF[sound]\nvolume = 0\n"},
      {"a section in another case, a line ending in CR LF", "[SOUND]\r\nMute = no\r\n",
       Changed([&](auto& r) { r = start; r.mute = true; }), "[SOUND]\r\nMute = yes\r\n"},
      {"new lines of a CR LF file end in CR LF", "[sound]\r\nvolume = 50\r\n[keys]\r\nW = Up",
       Changed([&](auto& r) { r = start; r.mute = true; r.fullscreen = true; }),
       "[sound]\r\nvolume = 50\r\nmute = yes\r\n[keys]\r\nW = Up\r\n\r\n[window]\r\nfullscreen = yes\r\n"},
      {"a section of its own after the rest", "[keys]\nW = Up",
       Changed([&](auto& r) { r = start; r.fullscreen = true; }), "[keys]\nW = Up\n\n[window]\nfullscreen = yes\n"},
      {"a place that moved is written whole", "",
       Changed([&](auto& r) { r = start; r.y = 21; }),
       std::string("; Orvantis settings: the window and the sound as they were left, and keys of\n"
                   "; your own. \"orvantis --help\" and the README tell what can be set here.\n") +
           "\n[window]\nx = 10\ny = 21\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string written = RememberChanges(c.text, start, c.now);
    EXPECT_EQ(written, c.expected);
    // Read back, the file gives what the run left.
    std::string problem;
    // What was written has to pass the reader, which catches an edit that looks right as text but
    // would make the next start fall back to the defaults.
    const Settings read = ParseSettings(written, problem);
    EXPECT_EQ(problem, "");
    // Fields that did not change are skipped, because the writer leaves them out and the file may
    // say something else or nothing. In the fresh file the width reads as unset although the run
    // had 800.
    if (c.now.volume != start.volume) {
      EXPECT_EQ(read.remembered.volume, c.now.volume);
    }
    if (c.now.mute != start.mute) {
      EXPECT_EQ(read.remembered.mute, c.now.mute);
    }
    if (c.now.x != start.x) {
      EXPECT_EQ(read.remembered.x, c.now.x);
    }
    if (c.now.width != start.width) {
      EXPECT_EQ(read.remembered.width, c.now.width);
    }
    if (c.now.fullscreen != start.fullscreen) {
      EXPECT_EQ(read.remembered.fullscreen, c.now.fullscreen);
    }
  }
}

TEST(SettingsWriterTest, KeepingWritesInOneStepAndNeverABrokenFile) {
  TempDir dir;
  // Neither folder below the temporary one exists yet, so the first real save has to make two
  // levels.
  const fs::path path = dir.path() / "config" / "orvantis" / "orvantis.ini";
  const RememberedSettings start;
  const RememberedSettings louder = Changed([](auto& r) { r.volume = 80; });
  std::string error;

  // Nothing changed: no file, no folder.
  EXPECT_TRUE(KeepSettings(path, start, start, error));
  EXPECT_FALSE(fs::exists(path.parent_path()));

  // The folders are made; the file reads back; nothing is left beside it.
  ASSERT_TRUE(KeepSettings(path, start, louder, error)) << error;
  EXPECT_EQ(ReadSettings(path).settings.remembered.volume, 80);
  // Counts the entries of the folder. One means the settings file alone; a temporary file or a
  // lock file left behind would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);

  // The player edited the file meanwhile: the edit stays.
  dir.Write("config/orvantis/orvantis.ini", "[keys]\nW = Up\n");
  // The save reads the file again instead of using the text known at the start, so the player's
  // new [keys] section survives and the volume is added after it.
  ASSERT_TRUE(KeepSettings(path, start, louder, error)) << error;
  EXPECT_EQ(dir.Read("config/orvantis/orvantis.ini"), "[keys]\nW = Up\n\n[sound]\nvolume = 80\n");

  // A broken file is left as it is.
  dir.Write("config/orvantis/orvantis.ini", "[sound]\nvolume = loud\n");
  // Returns true although nothing was saved: a file that the reader rejects is the player's to
  // mend, and writing into it could lose what they meant.
  EXPECT_TRUE(KeepSettings(path, start, louder, error));
  EXPECT_EQ(dir.Read("config/orvantis/orvantis.ini"), "[sound]\nvolume = loud\n");

  // A settings file kept elsewhere and linked here: the link stays, and
  // the file it leads to gets the new value.
  dir.Write("elsewhere.ini", "[sound]\nvolume = 10\n");
  fs::remove(path);
  fs::create_symlink(dir.path() / "elsewhere.ini", path);
  ASSERT_TRUE(KeepSettings(path, start, louder, error)) << error;
  // Moving a new file onto the link's own name would replace the link with a regular file. The
  // target is therefore read under its own path below, and not through the link.
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(ReadSettings(dir.path() / "elsewhere.ini").settings.remembered.volume, 80);

  // A folder that cannot be made is told.
  dir.Write("file", "");
  // An empty regular file stands where a folder is needed, so making the folder fails with the
  // system's text "Not a directory". Unlike the cases above this is a real failure, and so it
  // returns false and fills error.
  EXPECT_FALSE(KeepSettings(dir.path() / "file" / "orvantis.ini", start, louder, error));
  EXPECT_EQ(error, "the settings could not be saved: orvantis.ini could not be written in " +
                       (dir.path() / "file").string() + ": the folder could not be made: Not a directory");
}

// Two copies of the game quit at once, one having changed the volume and
// the other the mute: each saves under the folder's lock on the file as the
// other left it, so both changes are there, however their saves meet.
TEST(SettingsWriterTest, TwoCopiesQuittingAtOnceKeepBothChanges) {
  TempDir dir;
  const fs::path path = dir.path() / "orvantis.ini";
  const RememberedSettings start;
  // Both copies start from the same state and change one field each. If either wrote back a text
  // it had read before the other's save, the other's field would be missing from the result.
  RememberedSettings louder = start, muted = start;
  louder.volume = 90;
  muted.mute = true;
  // Whether the two saves overlap depends on the scheduler, so one round proves little. Each round
  // begins with a freshly written file, or the values from the round before would hide a loss.
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    dir.Write("orvantis.ini", "; mine\n[keys]\nW = Up\n");
    // The callback runs in two child processes, told apart by the number passed in: 0 saves the
    // volume, the other the mute. A failed save turns into the exit status 1, which the check
    // below sees.
    const std::vector<int> statuses = InChildrenAtOnce(2, [&](int copy) {
      std::string error;
      return KeepSettings(path, start, copy ? muted : louder, error) ? 0 : 1;
    });
    EXPECT_EQ(statuses, (std::vector<int>{0, 0}));
    const SettingsFile after = ReadSettings(path);
    ASSERT_EQ(after.problem, "");
    EXPECT_EQ(after.settings.remembered.volume, 90) << after.text;
    EXPECT_TRUE(after.settings.remembered.mute) << after.text;
    EXPECT_EQ(PcKeyText(after.settings.keys.PcKeyFor(SDL_SCANCODE_W)), "+72");
    // Stops after the first round that failed, so that one fault is not reported again in the
    // rounds that remain.
    if (HasFailure()) break;
  }
}

// A run killed while it saved its settings left the new file beside them;
// the next window's start removes it, and nothing else there.
TEST_F(SdlHostTest, WhatAKilledSaveOfTheSettingsLeftGoesAtTheNextStart) {
  WriteSettings("[sound]\nvolume = 40\n");
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  // Waiting takes the child off the process table. Without it the child would stay there as a
  // zombie, and its number would still look like a running process to whatever asks whether the
  // owner of the temporary file is alive.
  waitpid(gone, nullptr, 0);
  // The name is made of the settings file's name and the number of the process that wrote it, here
  // one that has ended. The second file carries the same number but another base name, so the
  // clean-up must go by the settings file's name as well.
  const std::string left = "config/orvantis/orvantis.ini.orvantis-" + std::to_string(gone) + "-1.tmp";
  const std::string other = "config/orvantis/notes.ini.orvantis-" + std::to_string(gone) + "-1.tmp";
  home_.Write(left, "[sound]\nvol");
  home_.Write(other, "not a file the game writes");
  Open();
  EXPECT_FALSE(home_.Exists(left));
  EXPECT_TRUE(home_.Exists(other));
  // The leftover held a cut-off text. The settings must still read as before, so it was removed
  // and not taken over as the newer version.
  EXPECT_EQ(ReadSettingsText(), "[sound]\nvolume = 40\n");
}

TEST(SettingsPathTest, TheConfigFolderOfXdgElseOfHome) {
  // Without a HOME, or with a relative one, the home of the user's entry.
  const passwd* user = getpwuid(geteuid());
  ASSERT_TRUE(user && user->pw_dir);
  // Copied into a string before the loop, because getpwuid returns storage that a later call may
  // overwrite, and the code under test may make such a call.
  const std::string users = std::string(user->pw_dir) + "/.config/orvantis/orvantis.ini";
  const struct {
    // nullopt stands for a variable that is not set and "" for one that is set but empty; both
    // lead on to the next choice. In the last case the config folder is relative and HOME is
    // empty, so the user's entry is what remains.
    std::optional<std::string> config, home;
    std::string expected;
  } cases[] = {
      {"/cfg", "/home/p", "/cfg/orvantis/orvantis.ini"},
      {"relative/cfg", "/home/p", "/home/p/.config/orvantis/orvantis.ini"},  // not absolute: ignored
      {"", "/home/p", "/home/p/.config/orvantis/orvantis.ini"},
      {std::nullopt, "/home/p", "/home/p/.config/orvantis/orvantis.ini"},
      {std::nullopt, std::nullopt, users},
      {std::nullopt, "relative/home", users},
      {"relative/cfg", "", users},
  };
  for (const auto& c : cases) {
    ScopedEnvironment env;
    // Both variables are given in each pass, with nullopt too, so the environment in which the
    // tests were started cannot decide a case.
    env.Set("XDG_CONFIG_HOME", c.config);
    env.Set("HOME", c.home);
    EXPECT_EQ(DefaultSettingsPath().string(), c.expected);
  }
}

// ---- The window a run opens ----

TEST(WindowChoiceTest, ScaleElseRememberedElseTheDefaultAndOnlyAPlaceOnADisplay) {
  const std::vector<SDL_Rect> one = {{0, 0, 1920, 1050}};
  // The second display begins at x = 1920, where the first one ends, so a remembered x of 2500
  // lies on it. With the first display alone the same x is off the screen.
  const std::vector<SDL_Rect> two = {{0, 0, 1920, 1050}, {1920, 0, 1280, 1000}};
  const std::vector<SDL_Rect> small = {{0, 0, 1024, 740}};
  const RememberedSettings none;
  const RememberedSettings kept{100, 50, 800, 600, false, 50, false};
  const struct {
    const char* name;
    // 0 means that no scale was asked for. A scale of 2 gives 640 by 480, twice 320 by 240, and
    // replaces the remembered size while the remembered place stays.
    int scale;
    RememberedSettings remembered;
    std::vector<SDL_Rect> displays;
    // The sizes 1280x960 and 960x720 are 4 and 3 times 320x240; one step more, 1600x1200 or
    // 1280x960, would not fit the desktop of its case. A window may hang over an edge: 2500 + 800
    // is 3300, past the second display's end at 3200, and the place is kept. With x = 1900 just 20
    // of its pixels would be on the screen, and the place is dropped.
    WindowPlace expected;
  } cases[] = {
      {"the default", 0, none, one, {std::nullopt, std::nullopt, 1280, 960}},
      {"the default on a small desktop", 0, none, small, {std::nullopt, std::nullopt, 960, 720}},
      {"as remembered", 0, kept, one, {100, 50, 800, 600}},
      {"--scale for this run", 2, kept, one, {100, 50, 640, 480}},
      {"too large for the desktop now", 0, {0, 0, 1900, 1400, false, 50, false}, one,
       {0, 0, 1280, 960}},
      {"on the second display", 0, {2500, 100, 800, 600, false, 50, false}, two, {2500, 100, 800, 600}},
      {"the second display has gone", 0, {2500, 100, 800, 600, false, 50, false}, one,
       {std::nullopt, std::nullopt, 800, 600}},
      {"above the top", 0, {100, -200, 800, 600, false, 50, false}, one,
       {std::nullopt, std::nullopt, 800, 600}},
      {"only its left edge on the screen", 0, {1900, 100, 800, 600, false, 50, false}, one,
       {std::nullopt, std::nullopt, 800, 600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowPlace place = ChooseWindowPlace(c.scale, c.remembered, c.displays);
    // A dropped place shows as nullopt in both x and y, while the remembered width and height
    // still hold.
    EXPECT_EQ(place.x, c.expected.x);
    EXPECT_EQ(place.y, c.expected.y);
    EXPECT_EQ(place.width, c.expected.width);
    EXPECT_EQ(place.height, c.expected.height);
  }
}

}  // namespace
}  // namespace orv
