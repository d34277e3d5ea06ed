// The tools that make the data files: pictures go from PNG to the game's
// files and back unchanged, the game's own readers see in those files what
// the PNG showed, and faulty sources stop the build with a message.

#include <filesystem>

#include "platform/display/render.h"
#include "tests/program/fixture.h"
#include "tests/support/captures.h"
#include "tools/assetmaker/conversions.h"
#include "tools/assetmaker/text_files.h"

namespace orv {
namespace {

using namespace orv::testing;
using assets::IndexedImage;
using assets::ToolError;

// A picture whose every pixel differs from its neighbours.
IndexedImage Pattern(int width, int height, int seed, int below = 256) {
  IndexedImage image(width, height);
  // Neighbours differ by 7 across and 13 down, and neither is a multiple of 256 or 16, the two
  // values of below in use here. A swapped axis or a shifted row therefore shows up in a
  // comparison.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.at(x, y) = uint8_t((x * 7 + y * 13 + seed) % below);
  return image;
}

// An ASSERT leaves only this helper, so the calling test goes on after a mismatch. Sizes are
// checked first because equal pixel lists could still belong to different shapes.
void ExpectSame(const IndexedImage& a, const IndexedImage& b) {
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  EXPECT_EQ(a.pixels, b.pixels);
}

IndexedImage ReadIndexed(const std::string& name) { return assets::ReadIndexedPng(name).image; }

TEST(ArtConvertersTest, AScreenGoesToAScreenFileAndBackUnchanged) {
  TempDir dir;
  const IndexedImage screen = Pattern(320, 200, 3);
  assets::WriteIndexedPng("screen.png", screen);
  assets::PngToScreenFile("screen.png", "screen.gra");
  assets::ScreenFileToPng("screen.gra", "back.png");
  ExpectSame(ReadIndexed("back.png"), screen);

  // The game's reader shows the same pixels.
  Rig rig;
  // The mode comes first: the comparison below walks 320 * 200 = 64,000 pixels of the display and
  // has no end check of its own on that side.
  rig.machine.SetScreenMode(13);
  rig.machine.LoadScreen("screen.gra", 0);
  EXPECT_TRUE(std::equal(screen.pixels.begin(), screen.pixels.end(),
                         rig.machine.display().pixels().begin()));
}

TEST(ArtConvertersTest, SpritesGoToASpriteArrayAndBackUnchanged) {
  TempDir dir;
  // An odd pixel count leaves the high byte of the last word unused.
  const std::vector<IndexedImage> images = {Pattern(19, 16, 1), Pattern(31, 15, 2), Pattern(5, 3, 9)};
  std::vector<assets::SpriteSource> sources;
  for (size_t i = 0; i < images.size(); ++i) {
    std::string name = "sprite" + std::to_string(i) + ".png";
    assets::WriteIndexedPng(name, images[i]);
    // The size in words is two words of header plus the pixels, two to a word and rounded up. 19 x
    // 16 gives 304 bytes, so 152 + 2 = 154; 31 x 15 gives 465 bytes, so 233 + 2 = 235; 5 x 3 gives
    // 15 bytes, so 8 + 2 = 10.
    sources.push_back({name, assets::ImageWords(images[i].width, images[i].height)});
  }
  assets::PngToSpriteArray(sources, "sprites.ary");
  std::vector<std::string> back = assets::SpriteArrayToPngs("sprites.ary", "back");
  // Stops here on a wrong count, since the loop below indexes back by the position in images.
  ASSERT_EQ(back.size(), images.size());
  for (size_t i = 0; i < images.size(); ++i) ExpectSame(ReadIndexed(back[i]), images[i]);

  // The game reads the file item by item and draws each image as the PNG shows it.
  Rig rig;
  Machine& m = rig.machine;
  // The three sprites lie end to end without gaps, 154 + 235 + 10 = 399 words, and the last index
  // is one less because the array starts at 0.
  ImageArray array(0, 154 + 235 + 10 - 1);
  m.OpenFile("sprites.ary", FileMode::Read, 1);
  for (int k = array.First(); k <= array.Last(); ++k) m.ReadItem(1, array[k]);
  // The end must come exactly after the 399th item: a surplus word in the file fails here, as a
  // missing one would fail in the loop.
  EXPECT_TRUE(m.AtEndOfFile(1));
  m.CloseFile(1);
  m.SetScreenMode(13);
  // Each start is the sum of the sizes before it: 0, 154, then 154 + 235 = 389.
  const int starts[] = {0, 154, 389};
  for (size_t i = 0; i < images.size(); ++i) {
    // All images go to the same spot; Copy replaces what the one before left there, so only the
    // area of the current image is compared.
    m.PutImage(array, starts[i], 40, 40, PutAction::Copy);
    for (int y = 0; y < images[i].height; ++y)
      for (int x = 0; x < images[i].width; ++x)
        ASSERT_EQ(m.display().Pixel(40 + x, 40 + y), images[i].at(x, y)) << i << ": " << x << "," << y;
  }
}

TEST(ArtConvertersTest, PicturesThatDoNotFitTheirPlaceAreRefused) {
  TempDir dir;
  // This picture needs 154 words, so the case that claims 235 for it must fail.
  assets::WriteIndexedPng("ship.png", Pattern(19, 16, 0));
  // The first pixel is already 200, far above the 56 passed with this picture below.
  assets::WriteIndexedPng("bright.png", Pattern(16, 4, 200));
  assets::WriteIndexedPng("small.png", Pattern(320, 199, 0));
  RgbImage rgb{8, 8, std::vector<uint8_t>(8 * 8 * 3, 90)};
  // Without this file its case would still throw, but only because the picture is missing, and
  // would prove nothing about palettes.
  ASSERT_TRUE(WritePng("rgb.png", rgb));
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a size that fills another word count", [] { assets::SpriteWords({{"ship.png", 235}}); }},
      {"an entry of the red ramp in the loading picture",
       [] { assets::SpriteWords({{"bright.png", 0}}, 56); }},
      {"a screen that is not 320 x 200", [] { assets::PngToScreenFile("small.png", "x.gra"); }},
      {"a picture without a palette", [] { assets::SpriteWords({{"rgb.png", 0}}); }},
      {"a missing picture", [] { assets::SpriteWords({{"none.png", 0}}); }},
  };
  for (const Case& c : cases) EXPECT_THROW(c.make(), ToolError) << c.what;
  // A refused screen must not leave an output file behind that a later step could take for a good
  // one.
  EXPECT_FALSE(std::filesystem::exists("x.gra"));
}

TEST(ArtConvertersTest, APictureSavedWithAnotherPaletteIsRefused) {
  TempDir dir;
  // Reducing by 16 keeps to entries 0 to 15, and entry 5 is among them: the pixel at x = 3, y = 0
  // is 21 % 16 = 5. The palette change below thus touches a colour the picture really uses.
  assets::WriteIndexedPng("art.png", Pattern(4, 4, 0, 16));
  std::array<assets::Rgb8, 256> other = assets::GamePalette();
  other[5] = {0, 255, 0};
  assets::WriteIndexedPng("other.png", Pattern(4, 4, 0, 16), other);
  // The same pixels with the game's palette pass, at 16 bytes = 8 words + 2 = 10, so the palette
  // alone causes the refusal that follows.
  EXPECT_NO_THROW(assets::SpriteWords({{"art.png", 10}}));
  EXPECT_THROW(assets::SpriteWords({{"other.png", 10}}), ToolError);
}

// ---- Texts ----

TEST(TextSourcesTest, TextsAreConvertedToTheScreensCodePage) {
  std::vector<assets::TextRecord> manual = assets::ParseManual("14|Café ½ ░▒▓\n", "m.txt");
  ASSERT_EQ(manual.size(), 24u);
  // Ten characters and 30 blanks make 40. The width counts bytes after conversion, where é is one
  // byte, not the two it takes in UTF-8.
  const std::string cafe = "Caf\x82 \xAB \xB0\xB1\xB2" + std::string(30, ' ');
  EXPECT_EQ(manual[0].text, cafe);
  EXPECT_EQ(manual[0].colour, 14);
  EXPECT_EQ(manual[1].text, std::string(40, ' '));
  EXPECT_EQ(assets::FormatRecords({manual[0]}), "1,1,14,\"" + cafe + "\"\r\n");
}

TEST(TextSourcesTest, ManualLinesFillTheirRowsWithBlanks) {
  // Every record covers the whole row it is printed on, up to a line of 40
  // characters; the fill-up lines of a short page too.
  const std::string full(40, 'x');
  std::vector<assets::TextRecord> manual =
      assets::ParseManual("7|" + full + "\n12|  short  \n===\n 3|next page\n", "m.txt");
  // The === line starts a new page, and each page is filled up to 24 records, so the second page
  // begins at index 24.
  ASSERT_EQ(manual.size(), 48u);
  EXPECT_EQ(manual[0].text, full);
  EXPECT_EQ(manual[1].text, "  short" + std::string(33, ' '));
  EXPECT_EQ(manual[24].text, "next page" + std::string(31, ' '));
  for (const assets::TextRecord& r : manual) EXPECT_EQ(r.text.size(), 40u) << r.row;
}

TEST(TextSourcesTest, ScreenTextBecomesOneRecordForEachStretch) {
  std::vector<assets::TextRecord> records = assets::ParseScreenText(
      "# a comment\n\n  {14}Hello there{7} pilot      far\n", "s.txt", {40, 24, 255});
  // The comment line takes up no row, but the empty one does, which puts the text on row 2. Colour
  // marks take no column: "Hello there" fills 3 to 13, "pilot" 15 to 19, and "far" follows six
  // blanks at 26. A single blank does not split a stretch; a colour change or a wide gap does.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].column, 3);
  EXPECT_EQ(records[0].row, 2);
  EXPECT_EQ(records[0].colour, 14);
  EXPECT_EQ(records[0].text, "Hello there");
  EXPECT_EQ(records[1].column, 15);
  EXPECT_EQ(records[1].text, "pilot");
  EXPECT_EQ(records[2].column, 26);
  EXPECT_EQ(records[2].text, "far");
  std::vector<assets::TextRecord> credits = assets::MakeCredits("A\n B\n", "c.txt");
  // The list is filled up with empty records because RollCredits needs 24; a file of 23 ends it
  // with error 62.
  ASSERT_EQ(credits.size(), 24u);
  EXPECT_EQ(credits[1].column, 2);
  EXPECT_EQ(credits[23].text, "");
}

TEST(TextSourcesTest, TheHallOfFameIsWrittenAsTheGameWritesIt) {
  std::string file = assets::MakeHighScores("ACE|250\nB|5\nC|5\nD|0\nE|0\nF|0\nG|-5\n", "h.txt");
  // A name is stored as the squares of its character codes, A being 65. It is filled up to 20
  // places with blanks, 32 * 32 = 1024, and the score follows.
  std::vector<int> numbers = {65 * 65, 67 * 67, 69 * 69};
  numbers.resize(20, 1024);
  numbers.push_back(250);
  // Only the first entry is compared in full. The equal scores further down the list show that
  // ties are accepted.
  EXPECT_EQ(file.substr(0, WrittenNumbers(numbers).size()), WrittenNumbers(numbers));
  EXPECT_EQ(file.substr(file.size() - 4), " -5 ");  // the blank after 0, then -5
  EXPECT_EQ(assets::MakeSetup("# keys\n128\n", "s.txt"), " 128 ");
}

TEST(TextSourcesTest, AFileWithAnEmptyLineIsRefused) {
  const struct {
    const char* bytes;
    bool empty_line;
  } cases[] = {
      {"", false},
      {"1,2\r\n3,4\r\n", false},  // the last line end closes the last line
      {"1,2\r\n3,4", false},
      {" 128 ", false},
      {"1\r\n\r\n2\r\n", true},
      {"1\r\n2\r\n\r\n", true},  // two line ends at the end
      {"\r\n1\r\n", true},
      {"1\n\n2", true},
      {"1\r\r2", true},
      {"1\r\n  \t\r\n2", true},  // only blanks
  };
  for (const auto& c : cases) EXPECT_EQ(assets::HasEmptyLine(c.bytes), c.empty_line) << c.bytes;
  TempDir dir;
  // The check has to come before the file is opened for writing, or the refused text would leave
  // items.dat behind.
  EXPECT_THROW(assets::WriteItemFile("items.dat", "1\r\n\r\n"), ToolError);
  EXPECT_FALSE(dir.Exists("items.dat"));
  assets::WriteItemFile("items.dat", "1\r\n2\r\n");
  EXPECT_EQ(dir.Read("items.dat"), "1\r\n2\r\n");
}

TEST(TextSourcesTest, SourcesThatTheGameCouldNotShowAreRefused) {
  // Each of these sources is just past its limit: 41 characters for a row of 40, 25 lines for a
  // page of 24, and 25 credit lines that exceed 24 records even at one stretch a line.
  const std::string long_line(41, 'x');
  std::string long_page;
  for (int i = 0; i < 25; ++i) long_page += "7|line\n";
  std::string many_credits;
  for (int i = 0; i < 25; ++i) many_credits += "x    y\n";
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  // The line ends in a source set the row. Four of them and ten blanks put "busy" on row 5 at
  // column 11, inside the line ShowPlayTime prints from column 10; 24 of them push the last credit
  // to row 25.
  const Case cases[] = {
      {"a character outside the code page", [] { assets::ParseManual("7|€uro\n", "m"); }},
      {"a glyph that stands for a control code (26 ends a file)",
       [] { assets::ParseManual("7|go →\n", "m"); }},
      {"a double quote", [] { assets::ParseManual("7|say \"hi\"\n", "m"); }},
      {"a manual line of 41 characters", [&] { assets::ParseManual("7|" + long_line + "\n", "m"); }},
      {"a manual page of 25 lines", [&] { assets::ParseManual(long_page, "m"); }},
      {"a manual line without its colour", [] { assets::ParseManual("text\n", "m"); }},
      {"more than 24 credit stretches", [&] { assets::MakeCredits(many_credits, "c"); }},
      {"a credit on row 25",
       [] { assets::MakeCredits(std::string(24, '\n') + "last\n", "c"); }},
      {"text on the play-time line", [] { assets::MakeClosingScreen("\n\n\n\n          busy\n", "f"); }},
      {"a closing colour above 31", [] { assets::MakeClosingScreen("{32}x\n", "f"); }},
      {"a closing screen without text", [] { assets::MakeClosingScreen("\n", "f"); }},
      {"six hall-of-fame entries", [] { assets::MakeHighScores("A|6\nB|5\nC|4\nD|3\nE|2\nF|1\n", "h"); }},
      {"scores out of order", [] { assets::MakeHighScores("A|1\nB|5\nC|4\nD|3\nE|2\nF|1\nG|0\n", "h"); }},
      {"a name of 21 characters",
       [] { assets::MakeHighScores("ABCDEFGHIJKLMNOPQRSTU|7\nB|6\nC|5\nD|4\nE|3\nF|2\nG|1\n", "h"); }},
      {"arrow-key flags above 255", [] { assets::MakeSetup("256\n", "s"); }},
  };
  for (const Case& c : cases) EXPECT_THROW(c.make(), ToolError) << c.what;
}

}  // namespace
}  // namespace orv
