// The error screen: title bar, message, colours, cursor, and the end.

#include <cstring>
#include <filesystem>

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
