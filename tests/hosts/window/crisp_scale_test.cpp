// The crisp picture drawn on the processor: the same as blowing the screen up by a whole
// number and sampling that linearly at every output pixel's centre, and every game pixel's
// centre its exact colour.
#include "hosts/window/display/crisp_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "machine/screen.h"

namespace {

struct PictureCase {
  const char* name;
  int width, height, columnScale, rowScale;
};

void PrintTo(const PictureCase& c, std::ostream* out) {
  *out << c.width << "x" << c.height << " from a blow-up by " << c.columnScale << " x "
       << c.rowScale;
}

// Random palette indices, and colours with every lane used, black, white and full alpha.
struct ScreenFixture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(screenBytes);
  uint32_t colours[256];
  ScreenFixture() {
    std::mt19937 random(12345);
    for (uint8_t& pixel : pixels) pixel = static_cast<uint8_t>(random());
    for (uint32_t& colour : colours) colour = static_cast<uint32_t>(random());
    colours[0] = 0x00000000u;
    colours[1] = 0xFFFFFFFFu;
    colours[2] = 0xFF00FF00u;
    colours[3] = 0x00FF00FFu;
  }
  uint32_t At(int x, int y) const { return colours[pixels[y * screenWidth + x]]; }
};

std::vector<uint32_t> Draw(const ScreenFixture& screen, const PictureCase& c) {
  CrispScaler scaler;
  PrepareCrispScaler(scaler, c.width, c.height, c.columnScale, c.rowScale);
  std::vector<uint32_t> picture(static_cast<size_t>(c.width) * c.height);
  DrawCrisp(scaler, screen.pixels.data(), screen.colours,
            reinterpret_cast<uint8_t*>(picture.data()), c.width * 4);
  return picture;
}

// One lane of the blow-up sampled bilinearly at output pixel (x, y), straight from its
// definition: four texels, each the game pixel it was blown up from.
double Reference(const ScreenFixture& screen, const PictureCase& c, int x, int y, int lane) {
  const int blownWidth = screenWidth * c.columnScale;
  const int blownHeight = screenHeight * c.rowScale;
  const double u = (x + 0.5) * blownWidth / c.width - 0.5;
  const double v = (y + 0.5) * blownHeight / c.height - 0.5;
  const double u0 = std::floor(u), v0 = std::floor(v);
  double sum = 0;
  for (int dy = 0; dy < 2; ++dy) {
    for (int dx = 0; dx < 2; ++dx) {
      const int tx = std::clamp(static_cast<int>(u0) + dx, 0, blownWidth - 1);
      const int ty = std::clamp(static_cast<int>(v0) + dy, 0, blownHeight - 1);
      const double share = (dx ? u - u0 : 1 - (u - u0)) * (dy ? v - v0 : 1 - (v - v0));
      sum += share * ((screen.At(tx / c.columnScale, ty / c.rowScale) >> (8 * lane)) & 0xFF);
    }
  }
  return sum;
}

class CrispPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(CrispPicture, MatchesTheBlowUpSampledLinearly) {
  const PictureCase& c = GetParam();
  const ScreenFixture screen;
  const std::vector<uint32_t> picture = Draw(screen, c);
  int worst = 0;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      for (int lane = 0; lane < 4; ++lane) {
        const int got = (picture[static_cast<size_t>(y) * c.width + x] >> (8 * lane)) & 0xFF;
        const int error =
            static_cast<int>(std::lround(std::abs(got - Reference(screen, c, x, y, lane))));
        worst = std::max(worst, error);
        ASSERT_LE(error, 2) << "at " << x << ", " << y << " lane " << lane;
      }
    }
  }
  // A blow-up to exactly the picture's size is blocky: no pixel is mixed at all.
  if (c.width == screenWidth * c.columnScale && c.height == screenHeight * c.rowScale) {
    EXPECT_EQ(worst, 0);
  }
}

TEST_P(CrispPicture, EveryGamePixelsCentreHasItsOwnColour) {
  const PictureCase& c = GetParam();
  // A picture smaller than twice the screen has game pixels with no pixel wholly inside; a
  // plain bilinear stretch (no blow-up first) mixes every pixel off a game pixel's centre.
  if (c.width < 2 * screenWidth || c.height < 2 * screenHeight || c.columnScale == 1) return;
  const ScreenFixture screen;
  const std::vector<uint32_t> picture = Draw(screen, c);
  for (int y = 0; y < screenHeight; ++y) {
    for (int x = 0; x < screenWidth; ++x) {
      const int px = static_cast<int>((x + 0.5) * c.width / screenWidth);
      const int py = static_cast<int>((y + 0.5) * c.height / screenHeight);
      ASSERT_EQ(picture[static_cast<size_t>(py) * c.width + px], screen.At(x, y))
          << "game pixel " << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CrispPicture,
    ::testing::Values(PictureCase{"ExactDouble", 640, 400, 2, 2},
                      PictureCase{"Window960x720", 960, 720, 4, 4},
                      PictureCase{"FullHd1440x1080", 1440, 1080, 6, 6},
                      PictureCase{"Uhd2880x2160CappedBlowUp", 2880, 2160, 8, 8},
                      PictureCase{"OddSize641x481", 641, 481, 3, 3},
                      PictureCase{"SmallerThanTheScreen181x136", 181, 136, 1, 1},
                      PictureCase{"WholeBlocks4x5", 1280, 1000, 4, 5},
                      PictureCase{"SmoothFilterBilinear960x720", 960, 720, 1, 1}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

TEST(CrispScaler, ASmallerPictureGivesBackTheRowsOfALargerOne) {
  CrispScaler scaler;
  PrepareCrispScaler(scaler, 5760, 4320, 8, 8);
  PrepareCrispScaler(scaler, 960, 720, 4, 4);
  EXPECT_LE(scaler.expanded[0].capacity(), 960u);
  EXPECT_LE(scaler.columns.source.capacity(), 960u);
  EXPECT_LE(scaler.rows.source.capacity(), 720u);
}

}  // namespace
