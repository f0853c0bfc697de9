// Where the 320 x 200 screen goes in a window: the 4:3 letterbox, the whole multiple it is
// blown up to before smoothing, and the window's starting size, on any screen.
#include <gtest/gtest.h>

#include "hosts/window/display/layout.h"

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
      {{0, 0, 2880, 2160}, 16384, 8},  // a 4K picture: the intermediate is capped
      {{0, 0, 16000, 12000}, 0, 8},    // and stays capped at any window size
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

struct StartSizeCase {
  int usableWidth, usableHeight;
  int expectedWidth, expectedHeight;
};

TEST(DisplayLayoutTest, WindowStartsWithinEvenTheSmallestScreen) {
  const StartSizeCase cases[] = {
      {1920, 1080, 1280, 960},  // a whole multiple where one fits
      {800, 600, 640, 480},
      {640, 400, 320, 240},
      {320, 240, 234, 176},  // too small for one multiple and a title bar: the largest 4:3
      {320, 200, 181, 136},
      {100, 50, 66, 50},  // no room for a title bar at all: the whole height
  };
  for (const StartSizeCase& c : cases) {
    const PixelRect size = StartWindowSize(c.usableWidth, c.usableHeight);
    EXPECT_EQ(size.width, c.expectedWidth) << c.usableWidth << "x" << c.usableHeight;
    EXPECT_EQ(size.height, c.expectedHeight) << c.usableWidth << "x" << c.usableHeight;
    EXPECT_LE(size.width, c.usableWidth);
    EXPECT_LE(size.height, c.usableHeight);
  }
}

// On a 1024 x 768 desktop these opened at (-2048, -1536), (-128, -96) and (-88, 34).
TEST(DisplayLayoutTest, AWindowLargerThanTheDesktopIsShrunkOntoIt) {
  struct PlaceCase {
    const char* asked;
    int width, height;
    bool keepShape;
    PixelRect usable;
    PixelRect expected;
  };
  const PixelRect xga{0, 0, 1024, 768};
  const PlaceCase cases[] = {
      {"scale 16", 5120, 3840, true, xga, {43, 32, 938, 704}},
      {"scale 4", 1280, 960, true, xga, {43, 32, 938, 704}},
      {"size 1200x700", 1200, 700, false, xga, {0, 34, 1024, 700}},
      {"size 800x600, which fits", 800, 600, false, xga, {112, 84, 800, 600}},
      {"scale 4 on a desktop with a panel",
       1280,
       960,
       true,
       {0, 30, 1024, 738},
       {63, 62, 898, 674}},
      {"scale 16 on the second screen",
       5120,
       3840,
       true,
       {1920, 0, 1024, 768},
       {1963, 32, 938, 704}},
  };
  for (const PlaceCase& c : cases) {
    const PixelRect placed = PlaceWindow(c.width, c.height, c.usable, c.keepShape);
    EXPECT_EQ(placed.x, c.expected.x) << c.asked;
    EXPECT_EQ(placed.y, c.expected.y) << c.asked;
    EXPECT_EQ(placed.width, c.expected.width) << c.asked;
    EXPECT_EQ(placed.height, c.expected.height) << c.asked;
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

struct PlanCase {
  const char* name;
  int outputWidth, outputHeight;
  bool integerScaling;
  PixelRect picture;
  int columnScale, rowScale;
  bool smooth;
};

TEST(DisplayLayoutTest, PlanBlowsUpTheWayEachScalingWants) {
  const PlanCase cases[] = {
      {"crisp: letterbox, 6 both ways", 1920, 1080, false, {240, 0, 1440, 1080}, 6, 6, true},
      {"crisp on 4K: the capped blow-up", 3840, 2160, false, {480, 0, 2880, 2160}, 8, 8, true},
      {"whole blocks: 4 across, 5 down", 1920, 1080, true, {320, 40, 1280, 1000}, 4, 5, false},
      {"no whole block fits: crisp", 300, 240, true, {0, 7, 300, 225}, 2, 2, true},
  };
  for (const PlanCase& c : cases) {
    const PicturePlan plan = PlanPicture(c.outputWidth, c.outputHeight, c.integerScaling, 16384);
    EXPECT_EQ(plan.picture.x, c.picture.x) << c.name;
    EXPECT_EQ(plan.picture.y, c.picture.y) << c.name;
    EXPECT_EQ(plan.picture.width, c.picture.width) << c.name;
    EXPECT_EQ(plan.picture.height, c.picture.height) << c.name;
    EXPECT_EQ(plan.columnScale, c.columnScale) << c.name;
    EXPECT_EQ(plan.rowScale, c.rowScale) << c.name;
    EXPECT_EQ(plan.smooth, c.smooth) << c.name;
  }
}

}  // namespace
