// The error screen: title bar, message, colours, cursor, and the end.

#include "tests/program/fixture.h"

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

}  // namespace
}  // namespace orv
