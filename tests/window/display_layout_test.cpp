// Where the 320 x 200 screen goes in a window: the 4:3 letterbox, the whole multiple it is
// blown up to before smoothing, and the window's starting size.
#include <gtest/gtest.h>

// The test binaries link the headless host only, so the layout is compiled in here.
#include "platform/window/display_layout.cpp"

namespace {

struct LetterboxCase {
  int outputWidth, outputHeight;
  PixelRect expected;
};

TEST(DisplayLayoutTest, PictureIsTheLargestCentred4By3Rectangle) {
  const LetterboxCase cases[] = {
      {1280, 960, {0, 0, 1280, 960}},      // exactly 4:3
      {1280, 1024, {0, 32, 1280, 960}},    // bars above and below
      {1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
      {700, 300, {150, 0, 400, 300}},
      {321, 240, {0, 0, 320, 240}},  // an odd pixel left over stays at the right
      {1, 1, {0, 0, 1, 1}},          // never a zero-sized picture
      {0, 0, {0, 0, 0, 0}},          // a minimised window has nothing to draw on
  };
  for (const LetterboxCase& c : cases) {
    const PixelRect rect = LetterboxRect(c.outputWidth, c.outputHeight);
    EXPECT_EQ(rect.x, c.expected.x) << c.outputWidth << "x" << c.outputHeight;
    EXPECT_EQ(rect.y, c.expected.y) << c.outputWidth << "x" << c.outputHeight;
    EXPECT_EQ(rect.width, c.expected.width) << c.outputWidth << "x" << c.outputHeight;
    EXPECT_EQ(rect.height, c.expected.height) << c.outputWidth << "x" << c.outputHeight;
  }
}

TEST(DisplayLayoutTest, PictureOfAHugeOutputDoesNotOverflow) {
  const PixelRect rect = LetterboxRect(2000000000, 1500000000);
  EXPECT_EQ(rect.width, 2000000000);
  EXPECT_EQ(rect.height, 1500000000);
}

struct SharpScaleCase {
  PixelRect picture;
  int maxTextureSide;
  int expected;
};

TEST(DisplayLayoutTest, SharpScaleCoversThePictureBothWays) {
  const SharpScaleCase cases[] = {
      {{0, 0, 320, 240}, 16384, 2},  // 240 rows need two of 200
      {{0, 0, 1280, 960}, 16384, 5},  {{0, 0, 1440, 1080}, 16384, 6},
      {{0, 0, 1600, 1200}, 16384, 6},  // a whole multiple of both sides
      {{0, 0, 100, 75}, 16384, 1},     // a tiny window still gets the screen once
      {{0, 0, 1440, 1080}, 1024, 3},   // held to what the renderer can make
      {{0, 0, 1440, 1080}, 0, 6},      // 0 names no limit
  };
  for (const SharpScaleCase& c : cases) {
    EXPECT_EQ(SharpScaleFor(c.picture, c.maxTextureSide), c.expected)
        << c.picture.width << "x" << c.picture.height << " max " << c.maxTextureSide;
  }
}

struct StartScaleCase {
  int usableWidth, usableHeight;
  int expected;
};

TEST(DisplayLayoutTest, WindowStartsAtTheLargestMultipleThatFitsTheDesktop) {
  const StartScaleCase cases[] = {
      {1280, 1024, 4},                                // 1280 x 960 with room for a title bar
      {1920, 1080, 4},                                // height-bound
      {3840, 2160, 8}, {800, 600, 2}, {320, 200, 1},  // never below one
  };
  for (const StartScaleCase& c : cases) {
    EXPECT_EQ(StartWindowScale(c.usableWidth, c.usableHeight), c.expected)
        << c.usableWidth << "x" << c.usableHeight;
  }
}

struct IntegerCase {
  const char* name;
  int outputWidth, outputHeight;
  PixelRect expected;
};

TEST(DisplayLayoutTest, IntegerScalingGivesEveryPixelTheSameWholeBlock) {
  const IntegerCase cases[] = {
      {"1 x 1 in the smallest window", 320, 240, {0, 20, 320, 200}},
      {"2 x 2", 640, 480, {0, 40, 640, 400}},
      {"3 x 4 would not fit: 2 x 2", 1024, 768, {192, 184, 640, 400}},
      {"3 x 4, nearest to 4:3 for three columns", 960, 800, {0, 0, 960, 800}},
      {"5 x 6 is exactly 4:3", 1600, 1200, {0, 0, 1600, 1200}},
      {"held by the height", 1920, 1080, {320, 40, 1280, 1000}},
      {"4K: 8 x 10", 3840, 2160, {640, 80, 2560, 2000}},
      {"too small for 1 x 1: the letterbox", 300, 240, {0, 7, 300, 225}},
      {"nothing to draw on", 0, 0, {0, 0, 0, 0}},
  };
  for (const IntegerCase& c : cases) {
    const PixelRect rect = IntegerPictureRect(c.outputWidth, c.outputHeight);
    EXPECT_EQ(rect.x, c.expected.x) << c.name;
    EXPECT_EQ(rect.y, c.expected.y) << c.name;
    EXPECT_EQ(rect.width, c.expected.width) << c.name;
    EXPECT_EQ(rect.height, c.expected.height) << c.name;
  }
}

}  // namespace
