// The icons made from the icon picture: transparent around its rim, scaled
// crisply by whole multiples and by opacity-weighted averages otherwise.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tools/assetmaker/game_palette.h"
#include "tools/assetmaker/icons.h"
#include "tools/assetmaker/indexed_png.h"

namespace orv {
namespace {

using assets::IndexedImage;
using assets::RgbaImage;

std::array<int, 4> Pixel(const RgbaImage& image, int x, int y) {
  const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(IconsTest, IndexZeroIsTransparentOnlyWhereItReachesTheEdge) {
  // A ring of white (15) with black (0) inside it and around it, its top
  // left corner open: the black inside touches the outside there only
  // corner to corner, and stays inside.
  IndexedImage picture(7, 7, 0);
  for (int i = 1; i <= 5; ++i) {
    picture.at(i, 1) = picture.at(i, 5) = 15;
    picture.at(1, i) = picture.at(5, i) = 15;
  }
  picture.at(1, 1) = 0;
  const RgbaImage icon = assets::IconFromPicture(picture);
  ASSERT_EQ(icon.width, 7);
  EXPECT_EQ(Pixel(icon, 0, 0), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(Pixel(icon, 6, 3), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(Pixel(icon, 3, 3), (std::array<int, 4>{0, 0, 0, 255}));  // enclosed black
  EXPECT_EQ(Pixel(icon, 2, 2), (std::array<int, 4>{0, 0, 0, 255}));
  EXPECT_EQ(Pixel(icon, 1, 1), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(Pixel(icon, 3, 1), (std::array<int, 4>{255, 255, 255, 255}));
}

TEST(IconsTest, WholeMultiplesRepeatPixelsAndOtherSizesAverageByOpacity) {
  RgbaImage two{2, 2, {255, 0, 0, 255, /**/ 0, 0, 0, 0, /**/ 0, 0, 0, 0, /**/ 0, 0, 255, 255}};
  const RgbaImage four = assets::ScaleIcon(two, 4);
  EXPECT_EQ(Pixel(four, 1, 1), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(four, 2, 1), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(Pixel(four, 3, 3), (std::array<int, 4>{0, 0, 255, 255}));

  // One pixel for all four: half covered, red and blue mixed evenly, not
  // darkened by the transparent ones.
  EXPECT_EQ(Pixel(assets::ScaleIcon(two, 1), 0, 0), (std::array<int, 4>{128, 0, 128, 128}));
  RgbaImage corner{2, 2, {255, 0, 0, 255, /**/ 0, 0, 0, 0, /**/ 0, 0, 0, 0, /**/ 0, 0, 0, 0}};
  EXPECT_EQ(Pixel(assets::ScaleIcon(corner, 1), 0, 0), (std::array<int, 4>{255, 0, 0, 64}));

  // Three to two: each new pixel covers one source pixel whole and halves
  // of its neighbours; a plain colour stays plain.
  RgbaImage grey{3, 3, {}};
  for (int i = 0; i < 9; ++i) grey.rgba.insert(grey.rgba.end(), {90, 90, 90, 255});
  const RgbaImage smaller = assets::ScaleIcon(grey, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(Pixel(smaller, x, y), (std::array<int, 4>{90, 90, 90, 255}));
  RgbaImage stripe{3, 3, {}};
  for (int i = 0; i < 9; ++i)
    stripe.rgba.insert(stripe.rgba.end(), {uint8_t(i % 3 == 0 ? 240 : 0), 0, 0, 255});
  EXPECT_EQ(Pixel(assets::ScaleIcon(stripe, 2), 0, 0), (std::array<int, 4>{160, 0, 0, 255}));
  EXPECT_EQ(Pixel(assets::ScaleIcon(stripe, 2), 1, 0), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST(IconsTest, TheGamesIconIsOpaqueInsideItsRimAndClearAtItsCorners) {
  const assets::IndexedPng png = assets::ReadIndexedPng(ORV_SOURCE_DIR "/assets/art/icon.png");
  assets::CheckGamePalette(png, "icon.png");
  const RgbaImage icon = assets::IconFromPicture(png.image);
  ASSERT_EQ(icon.width, 64);
  ASSERT_EQ(icon.height, 64);
  for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {1, 1}})
    EXPECT_EQ(Pixel(icon, x, y)[3], 0) << x << "," << y;
  int opaque = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) opaque += Pixel(icon, x, y)[3] == 255;
  // All but the rounded corners (about 4 x (12 x 12 - a quarter circle)).
  EXPECT_GT(opaque, 64 * 64 - 140);
  EXPECT_EQ(Pixel(icon, 32, 32)[3], 255);
}

}  // namespace
}  // namespace orv
