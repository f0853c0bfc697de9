// The filters: scan lines darken each screen row towards its seams and leave its middle
// alone, over the crisp picture; the names go round in the order the key cycles them.
#include "hosts/window/display/picture_filter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "hosts/window/display/crisp_scale.h"
#include "machine/screen.h"

namespace {

std::vector<uint32_t> Draw(const std::vector<uint8_t>& pixels, const uint32_t* colours, int width,
                           int height, int scale, bool scanlines) {
  CrispScaler scaler;
  PrepareCrispScaler(scaler, width, height, scale, scale, scanlines);
  std::vector<uint32_t> picture(static_cast<size_t>(width) * height);
  DrawCrisp(scaler, pixels.data(), colours, reinterpret_cast<uint8_t*>(picture.data()), width * 4);
  return picture;
}

// Four picture rows a screen row: the outer two darkened to 176 of 256 (the seam's 96 and
// the edge of the row's bright middle averaged), the inner two untouched, on every row.
TEST(ScanlineFilter, AWhiteScreenFourRowsARowDarkensAtTheSeamsOnly) {
  const std::vector<uint8_t> pixels(screenBytes, 1);
  uint32_t colours[256] = {};
  colours[1] = 0xFFFFFFFFu;
  const std::vector<uint32_t> picture = Draw(pixels, colours, 320, 800, 4, true);
  const uint32_t expected[4] = {0xAFAFAFAFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xAFAFAFAFu};
  for (int y = 0; y < 800; ++y) {
    for (int x = 0; x < 320; x += 53) {
      ASSERT_EQ(picture[static_cast<size_t>(y) * 320 + x], expected[y % 4]) << x << ", " << y;
    }
  }
}

// At any size the shaded picture is the crisp one, each row times its shade.
TEST(ScanlineFilter, IsTheCrispPictureRowByRowShaded) {
  std::mt19937 random(7);
  std::vector<uint8_t> pixels(screenBytes);
  for (uint8_t& pixel : pixels) pixel = static_cast<uint8_t>(random());
  uint32_t colours[256];
  for (uint32_t& colour : colours) colour = static_cast<uint32_t>(random());
  for (const auto& [width, height, scale] : {std::tuple{960, 720, 4}, std::tuple{641, 481, 3}}) {
    const std::vector<uint32_t> crisp = Draw(pixels, colours, width, height, scale, false);
    const std::vector<uint32_t> shaded = Draw(pixels, colours, width, height, scale, true);
    const std::vector<uint16_t> shades = ScanlineShades(height, screenHeight);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const size_t at = static_cast<size_t>(y) * width + x;
        ASSERT_EQ(shaded[at], ShadePixel(crisp[at], shades[y])) << width << "x" << height;
      }
    }
  }
}

TEST(ScanlineFilter, APictureNoTallerThanTheScreenIsEvenlyDimmed) {
  const std::vector<uint16_t> shades = ScanlineShades(200, 200);
  for (const uint16_t shade : shades) ASSERT_EQ(shade, shades[0]);
  EXPECT_LT(shades[0], 256);
}

TEST(PictureFilterNames, GoRoundInOrderAndReadBack) {
  PictureFilter filter = PictureFilter::Crisp;
  const char* expected[] = {"smooth", "scanlines", "crisp"};
  for (const char* name : expected) {
    filter = NextPictureFilter(filter);
    EXPECT_STREQ(PictureFilterName(filter), name);
    PictureFilter read = PictureFilter::Crisp;
    ASSERT_TRUE(PictureFilterFromName(name, read));
    EXPECT_EQ(read, filter);
  }
  PictureFilter unchanged = PictureFilter::Smooth;
  EXPECT_FALSE(PictureFilterFromName("Smooth", unchanged));
  EXPECT_EQ(unchanged, PictureFilter::Smooth);
}

}  // namespace
