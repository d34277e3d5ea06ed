// The display's images: GetImage and PutImage with their layout, their actions and their errors.

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/errors.h"
#include "platform/display/display.h"
#include "tests/support/error_of.h"

namespace orv {
namespace {

struct Images : ::testing::Test {
  Images() {
    d.SetScreenMode(13);
    for (int y = 0; y < Display::kHeight; ++y)
      for (int x = 0; x < Display::kWidth; ++x) d.PlotPixel(x, y, (x * 7 + y * 13) & 0xFF);
  }
  Display d;
};

TEST_F(Images, XorTwiceRestoresAndCopyOfACaptureChangesNothing) {
  const auto before = d.pixels();
  ImageArray image(0, 400);
  d.GetImage(50, 60, 80, 74, image, 0);  // 31 x 15, elsewhere on the screen
  d.PutImage(image, 0, 100, 20, PutAction::Xor);
  EXPECT_NE(d.pixels(), before);
  d.PutImage(image, 0, 100, 20, PutAction::Xor);
  EXPECT_EQ(d.pixels(), before);
  d.PutImage(image, 0, 50, 60, PutAction::Copy);
  EXPECT_EQ(d.pixels(), before);
}

TEST_F(Images, LayoutOfTheGamesShips) {
  ImageArray player(0, 153);  // 19 x 16: exactly 2 + 152 elements
  d.GetImage(18, 16, 0, 1, player, 0);  // corners in any order
  EXPECT_EQ(player[0], 152);
  EXPECT_EQ(player[1], 16);
  EXPECT_EQ(player[2] & 0xFF, d.Pixel(0, 1));
  EXPECT_EQ((player[2] >> 8) & 0xFF, d.Pixel(1, 1));
  EXPECT_EQ(static_cast<uint16_t>(player[153]) >> 8, d.Pixel(18, 16));
  ImageArray short_by_one(0, 152);
  EXPECT_EQ(ErrorOf([&] { d.GetImage(0, 1, 18, 16, short_by_one, 0); }), kIllegalFunctionCall);

  ImageArray enemy(5, 5 + 234);  // 31 x 15: 465 bytes, the last element half used
  enemy[5 + 234] = 0x7F00;
  d.GetImage(10, 20, 40, 34, enemy, 5);
  EXPECT_EQ(enemy[5], 248);
  EXPECT_EQ(enemy[6], 15);
  EXPECT_EQ(enemy[5 + 234], 0x7F00 | d.Pixel(40, 34));  // high byte as it was
}

TEST_F(Images, PutImageChecksAndDrawsNothingOnAnError) {
  ImageArray image(1, 20);
  d.GetImage(0, 0, 3, 3, image, 1);  // 4 x 4 at element 1
  ImageArray flat = image;
  flat[1] = 0;
  ImageArray low = image;
  low[2] = -1;
  ImageArray partial(1, 5);  // header of 4 x 4 but only 6 pixel bytes
  partial[1] = 32, partial[2] = 4;
  const struct {
    const char* what;
    const ImageArray* array;
    int index, x, y;
    int error;
  } cases[] = {
      {"index below the array", &image, 0, 10, 10, kSubscriptOutOfRange},
      {"index beyond the array", &image, 21, 10, 10, kSubscriptOutOfRange},
      {"height element beyond the array", &image, 20, 10, 10, kSubscriptOutOfRange},
      {"width 0", &flat, 1, 10, 10, kIllegalFunctionCall},
      {"height negative", &low, 1, 10, 10, kIllegalFunctionCall},
      {"pixels beyond the array", &partial, 1, 10, 10, kIllegalFunctionCall},
      {"far corner right of the screen", &image, 1, 317, 10, kIllegalFunctionCall},
      {"far corner below the viewport", &image, 1, 10, 48, kIllegalFunctionCall},
      {"negative x", &image, 1, -1, 10, kIllegalFunctionCall},
      {"negative y", &image, 1, 10, -1, kIllegalFunctionCall},
  };
  d.SetViewport(5, 5, 200, 50, {}, {});
  const auto before = d.pixels();
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { d.PutImage(*c.array, c.index, c.x, c.y, PutAction::Copy); }), c.error)
        << c.what;
    EXPECT_EQ(d.pixels(), before) << c.what;
  }
  // Only the far corner counts: an image reaching left of and above the viewport is drawn whole.
  d.PutImage(image, 1, 2, 2, PutAction::Xor);
  EXPECT_EQ(d.Pixel(2, 2), before[2 * 320 + 2] ^ d.Pixel(0, 0));
}

TEST_F(Images, GetImageChecks) {
  ImageArray image(1, 10);
  image[3] = 1234;
  const struct {
    const char* what;
    int x1, y1, x2, y2, index, error;
  } cases[] = {
      {"off the screen", 310, 0, 320, 5, 1, kIllegalFunctionCall},
      {"negative corner", -1, 0, 3, 3, 1, kIllegalFunctionCall},
      {"index outside", 0, 0, 3, 3, 11, kSubscriptOutOfRange},
      {"too small", 0, 0, 3, 3, 2, kIllegalFunctionCall},  // 18 bytes from element 2, 20 needed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { d.GetImage(c.x1, c.y1, c.x2, c.y2, image, c.index); }), c.error)
        << c.what;
    EXPECT_EQ(image[3], 1234) << c.what;
  }
  d.GetImage(0, 0, 3, 3, image, 1);  // 20 bytes from element 1: fits exactly
}

}  // namespace
}  // namespace orv
