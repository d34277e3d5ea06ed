// The error screen: title bar, message, colours, cursor, and the end; every
// routine that meets a kind it does not know ends there.

#include <cstring>
#include <filesystem>
#include <functional>

#include "frontend/frontend.h"
#include "game/game.h"
#include "platform/journal/journal.h"
#include "tests/program/fixture.h"
#include "tests/support/run.h"

namespace orv {
namespace {

using namespace orv::testing;

constexpr uint8_t kTitleAttribute = 0x1F;    // 15 on 9, shown as bright white on blue
constexpr uint8_t kMessageAttribute = 0x0C;  // 12 on 0

struct ErrorCase {
  const char* name;
  const char* kind;
  int error_number;
  std::string message;
};

class ErrorScreenTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorScreenTest, ShowsTitleBarAndMessageThenEnds) {
  const ErrorCase& c = GetParam();
  Rig rig;
  rig.state.ErrorNumber = c.error_number;
  GraphicsScreen(rig.machine);  // wherever the program stood
  EXPECT_THROW(ErrorHandler(rig.state, c.kind), ProgramEnd);

  const Display& d = rig.machine.display();
  EXPECT_EQ(d.mode(), 0);
  std::string title = std::string(28, ' ') + "Tamvelin Errorhandler 1.0" + std::string(27, ' ');
  EXPECT_EQ(TextAt(d, 1, 1, 80), title);
  for (int column = 1; column <= 80; ++column)
    EXPECT_EQ(d.Cell(1, column).attribute, kTitleAttribute) << "column " << column;

  EXPECT_EQ(TextAt(d, 2, 1, 80), c.message + std::string(80 - c.message.size(), ' '));
  for (int column = 1; column <= static_cast<int>(c.message.size()); ++column)
    EXPECT_EQ(d.Cell(2, column).attribute, kMessageAttribute) << "column " << column;
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(TextAt(d, row, 1, 80), std::string(80, ' '));

  EXPECT_EQ(d.cursor_row(), 3);
  EXPECT_EQ(d.cursor_column(), 1);
  EXPECT_EQ(d.text_foreground(), 7);
  EXPECT_EQ(d.text_background(), 0);

  int bells = 0;
  for (const SoundEntry& e : rig.machine.sound().History()) bells += e.kind == SoundKind::Bell;
  EXPECT_EQ(bells, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ErrorScreenTest,
    ::testing::Values(ErrorCase{"Error53", "", 53, " Regular error: Error number 53 "},
                      ErrorCase{"Error5", "", 5, " Regular error: Error number 5 "},
                      ErrorCase{"CaseElse", "Case else", 53, " KORB Error: Too extreme value!"},
                      // Any kind but "Case else" reports the run-time error.
                      ErrorCase{"OtherKind", "case else", 62, " Regular error: Error number 62 "}),
    [](const auto& info) { return std::string(info.param.name); });

// Every routine that meets a kind, a number or an entry it does not know
// calls ErrorHandler with "Case else": the program ends on the error
// screen with its own message, once the resources are loaded as in a run.
TEST(UnknownKindTest, EachRoutineEndsOnTheErrorScreenWithTheMessageOfAnUnknownKind) {
  const struct {
    const char* call;
    std::function<void(SharedState&)> run;
  } cases[] = {
      {"ScreenEffect(line)", [](SharedState& s) { ScreenEffect(s, "line", 0); }},
      {"ScreenEffect(circle1)", [](SharedState& s) { ScreenEffect(s, "circle1", 0); }},
      {"ScreenEffect(Circle3)", [](SharedState& s) { ScreenEffect(s, "Circle3", 0); }},
      {"ScreenEffect()", [](SharedState& s) { ScreenEffect(s, "", 0); }},
      {"DrawShip(3)", [](SharedState& s) { DrawShip(s, 3); }},
      {"DrawShip(-1)", [](SharedState& s) { DrawShip(s, -1); }},
      {"ShowStatus(energie)", [](SharedState& s) { ShowStatus(s, "energie"); }},
      {"ShowMessage(pause)", [](SharedState& s) { ShowMessage(s, "pause"); }},
      {"ShowMessage(Lives) with 4 lives", [](SharedState& s) { s.Lives = 4; ShowMessage(s, "Lives"); }},
      {"ShowMessage(Lives) with none", [](SharedState& s) { s.Lives = 0; ShowMessage(s, "Lives"); }},
      {"SoundEffect(explode)", [](SharedState& s) { SoundEffect(s, "explode"); }},
      {"SoundEffect(Case else)", [](SharedState& s) { SoundEffect(s, "Case else"); }},
      {"HallOfFame(check)", [](SharedState& s) { HallOfFame(s, "check"); }},
      {"HallOfFame(Show )", [](SharedState& s) { HallOfFame(s, "Show "); }},
      {"DrawMenu at entry 0", [](SharedState& s) { s.MenuPosition = 0; DrawMenu(s); }},
      {"DrawMenu at entry 5", [](SharedState& s) { s.MenuPosition = 5; DrawMenu(s); }},
      {"DrawMenu at entry -1", [](SharedState& s) { s.MenuPosition = -1; DrawMenu(s); }},
  };
  const std::string title = std::string(28, ' ') + "Tamvelin Errorhandler 1.0" + std::string(27, ' ');
  const std::string message = " KORB Error: Too extreme value!";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    TempDir dir;
    WriteAllResources(dir);
    Rig rig;
    LoadResources(rig.state);
    GraphicsScreen(rig.machine);
    EXPECT_THROW(c.run(rig.state), ProgramEnd);
    const Display& d = rig.machine.display();
    EXPECT_EQ(d.mode(), 0);
    EXPECT_EQ(TextAt(d, 1, 1, 80), title);
    EXPECT_EQ(TextAt(d, 2, 1, 80), message + std::string(80 - message.size(), ' '));
  }
}

TEST(ErrorTrapTest, MissingLoadingPictureEndsOnTheErrorScreenWith53) {
  TempDir dir;
  WriteAllResources(dir);
  dir.Remove("loading.ary");
  Rig rig;
  EXPECT_THROW(RunProgram(rig.state), ProgramEnd);
  EXPECT_EQ(rig.machine.display().mode(), 0);
  EXPECT_EQ(ErrorLine(rig.machine.display()), RegularErrorLine(53));
}

// The program on files whose store tells of every file it cannot open.
struct NoticeRun {
  std::vector<std::string> notices;
  Display screen;
};
NoticeRun RunTellingOfMissingFiles(bool telling) {
  NoticeRun run;
  Journal journal;
  if (telling) journal.files().OnFileNotFound([&](const std::string& n) { run.notices.push_back(n); });
  HeadlessHost host;
  Machine machine(host, &journal);
  SharedState state(machine);
  host.PressAt(kSecond, keys::Space);  // on into the intro
  EXPECT_EQ(RunEndName(host.Run(machine, [&] { RunProgram(state); }, 60 * kSecond)),
            RunEndName(RunEnd::ProgramEnd));
  run.screen = machine.display();
  return run;
}

TEST(ErrorTrapTest, AFileThatCannotBeOpenedIsToldWithItsFolderAndTheScreenStaysTheSame) {
  const struct {
    const char* file;
    bool folder;  // a folder in its place
    std::string notice;
  } cases[] = {
      {"loading.ary", false, "loading.ary was not found in "},  // read item by item
      {"tamvelin.gra", false, "tamvelin.gra was not found in "},  // read whole
      {"setup.dat", true, "setup.dat in "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    WriteAllResources(dir);
    dir.Remove(c.file);
    if (c.folder) std::filesystem::create_directory(c.file);
    const std::string folder = std::filesystem::current_path().string();
    const NoticeRun told = RunTellingOfMissingFiles(true);
    const std::string expected =
        c.folder ? c.notice + folder + " is no file that can be read" : c.notice + folder;
    EXPECT_EQ(told.notices, std::vector<std::string>{expected});
    // The error screen is the one the program shows without the notice.
    const NoticeRun quiet = RunTellingOfMissingFiles(false);
    EXPECT_EQ(ErrorLine(told.screen), RegularErrorLine(53));
    EXPECT_EQ(0, std::memcmp(&told.screen.text(), &quiet.screen.text(), sizeof told.screen.text()));
  }
  // With several folders to look in, each is named in its order.
  EXPECT_EQ(MissingFileNotice("fwrem.dat", {"/a", "/b b", "/c"}),
            "fwrem.dat was not found in /a, /b b or /c");
  EXPECT_EQ(MissingFileNotice("fwrem.dat", {"/a", "/b"}), "fwrem.dat was not found in /a or /b");
}

}  // namespace
}  // namespace orv
