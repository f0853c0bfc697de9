// The screen model's drawing operations: rounding, clipping, shapes, sprites, palette and
// the text cells, each checked on the pixels a player would see.
#include "machine/screen.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "hosts/replay/replay_host.h"
#include "machine/text_font.h"
#include "support/headless.h"

namespace {

using Point = std::pair<int, int>;

// The screen is one global model, so pixels pile up within a test; the loops below therefore
// refill the buffer with 0 before each case that counts lit pixels.
class ScreenTest : public ::testing::Test {
 protected:
  // SetGraphicsMode gives a blank screen and the default palette only when it comes from another
  // mode, so the host is begun first and the mode switched after it.
  void SetUp() override {
    BeginHeadless();
    SetGraphicsMode();
  }
};

// Every pixel that is not colour 0.
std::set<Point> LitPixels() {
  // Reads the buffer directly instead of going through ReadPixel, so a drawing test does not
  // depend on the reader's own rounding and clipping. Anything drawn in colour 0 is invisible
  // here, which is why the shapes are drawn in other colours.
  std::set<Point> lit;
  for (int y = 0; y < screenHeight; ++y) {
    for (int x = 0; x < screenWidth; ++x) {
      // Rows follow each other without padding: pixel (5, 2) is at 2 * 320 + 5 = 645.
      if (screen.pixels[y * screenWidth + x] != 0) lit.insert({x, y});
    }
  }
  return lit;
}

// Bounds are inclusive, so a width is right - left + 1. They start inside out, so the first point
// replaces all four; an empty set keeps left 320 and right -1, which no drawn shape can match.
struct Extent {
  int left = screenWidth, right = -1, top = screenHeight, bottom = -1;
};

Extent ExtentOf(const std::set<Point>& points) {
  Extent extent;
  for (const auto& [x, y] : points) {
    extent.left = std::min(extent.left, x);
    extent.right = std::max(extent.right, x);
    extent.top = std::min(extent.top, y);
    extent.bottom = std::max(extent.bottom, y);
  }
  return extent;
}

TEST_F(ScreenTest, FractionalCoordinatesRoundToNearestWithHalvesToEven) {
  const struct {
    double x, y;
    Point expected;
  } cases[] = {
      {10.5, 20.0, {10, 20}}, {11.5, 20.0, {12, 20}}, {12.4999, 20.5, {12, 20}},
      {12.6, 21.5, {13, 22}}, {-0.5, 0.0, {0, 0}},    {319.4, 199.4, {319, 199}},
  };
  for (const auto& c : cases) {
    screen.pixels.fill(0);
    PlotPixel(c.x, c.y, 9);
    // Comparing whole sets also catches a second pixel lit by mistake, which reading back the
    // expected one would miss.
    EXPECT_EQ(LitPixels(), std::set<Point>{c.expected}) << c.x << "," << c.y;
    EXPECT_EQ(ReadPixel(c.x, c.y), 9) << c.x << "," << c.y;
  }
}

// The bounds apply to the rounded coordinate: -0.6 becomes -1 and 319.5 becomes the even 320, both
// outside. The 1e12 case does not fit a 32-bit int, so the range has to be checked before any
// conversion to int.
TEST_F(ScreenTest, OffScreenPointsAreIgnoredAndReadAsMinusOne) {
  const struct {
    double x, y;
  } cases[] = {{-1, 0}, {-0.6, 5}, {320, 0}, {319.5, 0}, {0, 200}, {0, -1}, {1e12, -1e12}};
  for (const auto& c : cases) {
    PlotPixel(c.x, c.y, 9);
    EXPECT_EQ(ReadPixel(c.x, c.y), -1) << c.x << "," << c.y;
  }
  EXPECT_TRUE(LitPixels().empty());
  // The largest coordinates still inside: they round to 319 and 199, and the untouched pixel reads
  // 0, not -1.
  EXPECT_EQ(ReadPixel(319.49, 199.49), 0);
}

// The low eight bits survive: 263 becomes 7 and -1 becomes 255. Nothing is clamped or rejected.
TEST_F(ScreenTest, ColoursAreKeptToEightBits) {
  PlotPixel(5, 5, 256 + 7);
  PlotPixel(6, 5, -1);
  EXPECT_EQ(ReadPixel(5, 5), 7);
  EXPECT_EQ(ReadPixel(6, 5), 255);
}

// The cases cover a single point, a flat slope in both directions, a steep one, a diagonal and a
// vertical line of full height.
TEST_F(ScreenTest, LinesDrawBothEndPointsAndOnePixelPerStep) {
  const struct {
    int x1, y1, x2, y2;
  } cases[] = {{10, 10, 10, 10}, {10, 10, 30, 15},    {30, 15, 10, 10},
               {5, 50, 9, 90},   {100, 100, 60, 140}, {0, 0, 0, 199}};
  for (const auto& c : cases) {
    screen.pixels.fill(0);
    DrawLine(c.x1, c.y1, c.x2, c.y2, 4);
    const std::set<Point> lit = LitPixels();
    EXPECT_TRUE(lit.count({c.x1, c.y1}) && lit.count({c.x2, c.y2})) << c.x1 << "," << c.y1;
    // A line advances one pixel at a time along its longer axis: (10, 10) to (30, 15) needs
    // max(20, 5) + 1 = 21 pixels. A gap would lower the count and a doubled corner would raise it.
    const size_t steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1;
    EXPECT_EQ(lit.size(), steps) << c.x1 << "," << c.y1;
  }
}

TEST_F(ScreenTest, LinesAreClippedAtTheScreenEdges) {
  // The court's top line reaches x = 320 and must stop at the last column.
  DrawLine(0, 10, 320, 10, 255);
  // The start is off the screen on both axes; only (0, 0) to (5, 5) of this diagonal can be seen.
  DrawLine(-20, -20, 5, 5, 3);
  const std::set<Point> lit = LitPixels();
  // The first line adds all 320 columns of row 10 and the second six pixels. They share none,
  // because the diagonal ends at row 5.
  EXPECT_EQ(lit.size(), 320u + 6u);
  EXPECT_EQ(ReadPixel(319, 10), 255);
  EXPECT_EQ(ReadPixel(0, 11), 0);  // nothing spilled into the next row
  EXPECT_EQ(ReadPixel(0, 0), 3);
  EXPECT_EQ(ReadPixel(5, 5), 3);
}

TEST_F(ScreenTest, BoxesDrawTheirFourSidesOnly) {
  // The corners are given with the lower row first, so the box must also come out right when y1 is
  // greater than y2.
  DrawBox(20, 30, 10, 25, 6);
  const std::set<Point> lit = LitPixels();
  // The two horizontal sides have 11 pixels each, columns 10 to 20. The vertical ones add only
  // rows 26 to 29, since their ends are the corners already counted.
  EXPECT_EQ(lit.size(), 2u * 11 + 2u * 4);
  for (const Point& corner : {Point{10, 25}, Point{20, 25}, Point{10, 30}, Point{20, 30}}) {
    EXPECT_TRUE(lit.count(corner)) << corner.first << "," << corner.second;
  }
  EXPECT_EQ(ReadPixel(15, 27), 0);
}

// All four ways of naming the same two opposite corners must give one identical box.
TEST_F(ScreenTest, FillBoxTakesItsCornersInEitherOrder) {
  const struct {
    int x1, y1, x2, y2;
  } orders[] = {{3, 4, 7, 9}, {7, 9, 3, 4}, {7, 4, 3, 9}, {3, 9, 7, 4}};
  for (const auto& c : orders) {
    screen.pixels.fill(0);
    FillBox(c.x1, c.y1, c.x2, c.y2, 8);
    const std::set<Point> lit = LitPixels();
    // Both corners belong to the box: columns 3 to 7 are five and rows 4 to 9 are six.
    EXPECT_EQ(lit.size(), 5u * 6u);
    const Extent e = ExtentOf(lit);
    EXPECT_EQ(e.left, 3);
    EXPECT_EQ(e.right, 7);
    EXPECT_EQ(e.top, 4);
    EXPECT_EQ(e.bottom, 9);
  }
}

TEST_F(ScreenTest, FillBoxIsClippedAndFillsTheInnermostPaddleCore) {
  FillBox(-5, -5, 2, 1, 3);
  // Columns 0 to 2 and rows 0 to 1 are what is left of the box after clipping.
  EXPECT_EQ(LitPixels().size(), 3u * 2u);
  screen.pixels.fill(0);
  // The paddle's sixth box has its corners crossed: it fills the two columns between them.
  FillBox(6, 95, 5, 125, 5);
  const std::set<Point> lit = LitPixels();
  // Columns 5 and 6 over rows 95 to 125, both ends included.
  EXPECT_EQ(lit.size(), 2u * 31u);
  EXPECT_EQ(ExtentOf(lit).left, 5);
  EXPECT_EQ(ExtentOf(lit).right, 6);
  screen.pixels.fill(0);
  FillBox(318, 198, 330, 230, 2);
  // Only columns 318 and 319 of rows 198 and 199 are on the screen.
  EXPECT_EQ(LitPixels().size(), 4u);
}

// The default aspect shortens the vertical half axis from 7 to 6. The centre adds one to each
// diameter, hence 2 * 7 + 1 = 15 wide and 2 * 6 + 1 = 13 high.
TEST_F(ScreenTest, DefaultCircleOfRadiusSevenIsFifteenWideAndThirteenHigh) {
  DrawCircle(151, 100, 7, 200);
  const Extent e = ExtentOf(LitPixels());
  EXPECT_EQ(e.left, 144);
  EXPECT_EQ(e.right, 158);
  EXPECT_EQ(e.top, 94);
  EXPECT_EQ(e.bottom, 106);
  // The widest row is the centre row and the tallest column the centre column.
  EXPECT_EQ(ReadPixel(144, 100), 200);
  EXPECT_EQ(ReadPixel(158, 100), 200);
  EXPECT_EQ(ReadPixel(151, 94), 200);
  EXPECT_EQ(ReadPixel(151, 106), 200);
  // DrawCircle leaves the inside alone; filling is a separate FloodFill.
  EXPECT_EQ(ReadPixel(151, 100), 0);
}

// Up to aspect 1 the radius is the half width and the height is scaled: 10 at 0.5 gives 10 by 5.
// Above 1 the radius is the half height and the width is divided: 4 at 4 gives 1 by 4, and 1 at 4
// gives 0.25, which rounds to 0.
TEST_F(ScreenTest, CircleAxesFollowTheAspect) {
  const struct {
    double radius, aspect;
    int halfWidth, halfHeight;
  } cases[] = {
      {7, defaultCircleAspect, 7, 6},
      {6.5, defaultCircleAspect, 6, 5},  // 6.5 rounds to 6
      {7.5, defaultCircleAspect, 8, 7},
      {10, 1.0, 10, 10},
      {10, 0.5, 10, 5},
      {1, 4, 0, 1},  // a style-2 dot: a short upright stroke
      {4, 4, 1, 4},
      {0, defaultCircleAspect, 0, 0},
  };
  for (const auto& c : cases) {
    screen.pixels.fill(0);
    DrawCircle(100, 100, c.radius, 1, c.aspect);
    const Extent e = ExtentOf(LitPixels());
    EXPECT_EQ(e.left, 100 - c.halfWidth) << c.radius << " " << c.aspect;
    EXPECT_EQ(e.right, 100 + c.halfWidth) << c.radius << " " << c.aspect;
    EXPECT_EQ(e.top, 100 - c.halfHeight) << c.radius << " " << c.aspect;
    EXPECT_EQ(e.bottom, 100 + c.halfHeight) << c.radius << " " << c.aspect;
  }
}

// A flood that finds a gap spreads out past the outline, so the extent after filling must equal
// the extent of the outline alone. Every whole radius is tried because a gap may show at one size
// only.
TEST_F(ScreenTest, FloodFillNeverLeaksThroughACircleOutline) {
  for (const double aspect : {defaultCircleAspect, 1.0, 0.3, 4.0, 1.7}) {
    for (int radius = 2; radius <= 40; ++radius) {
      screen.pixels.fill(0);
      DrawCircle(160, 100, radius, 9, aspect);
      const Extent outline = ExtentOf(LitPixels());
      if (ReadPixel(160, 100) != 0) continue;  // squeezed flat: no inside to fill
      // Fill and border share colour 9, as they do when the ball is built.
      FloodFill(160, 100, 9, 9);
      const Extent filled = ExtentOf(LitPixels());
      EXPECT_EQ(filled.left, outline.left) << radius << " " << aspect;
      EXPECT_EQ(filled.right, outline.right) << radius << " " << aspect;
      EXPECT_EQ(filled.top, outline.top) << radius << " " << aspect;
      EXPECT_EQ(filled.bottom, outline.bottom) << radius << " " << aspect;
    }
  }
}

TEST_F(ScreenTest, ConcentricFilledCirclesBuildTheBallGradient) {
  // The order must run from the outside in. Each fill paints over everything within its own ring,
  // so a larger circle drawn later would wipe out the smaller ones.
  for (int r = 7; r >= 0; --r) {
    // Radius 7 gets colour 200 and radius 0 gets 207. The last circle is a single pixel, so the
    // fill after it starts on its own border colour and does nothing.
    const int colour = 200 + (7 - r);
    DrawCircle(151, 100, r, colour);
    FloodFill(151, 100, colour, colour);
  }
  const Extent e = ExtentOf(LitPixels());
  EXPECT_EQ(e.right - e.left + 1, 15);
  EXPECT_EQ(e.bottom - e.top + 1, 13);
  EXPECT_EQ(ReadPixel(151, 100), 207);
  EXPECT_EQ(ReadPixel(144, 100), 200);
  // Brighter towards the centre along the middle row, never darker.
  for (int x = 145; x <= 151; ++x) EXPECT_GE(ReadPixel(x, 100), ReadPixel(x - 1, 100)) << x;
}

TEST_F(ScreenTest, FloodFillStopsAtTheBorderAndPaintsOver) {
  // The ground inside the box is colour 3, so the fill must be bounded by the border colour alone
  // and not by a change from the starting colour.
  FillBox(10, 10, 20, 20, 3);
  DrawBox(10, 10, 20, 20, 4);
  PlotPixel(15, 15, 5);  // other colours inside are painted over
  FloodFill(12, 12, 6, 4);
  EXPECT_EQ(ReadPixel(15, 15), 6);
  EXPECT_EQ(ReadPixel(11, 19), 6);
  EXPECT_EQ(ReadPixel(10, 10), 4);
  // The pixel diagonally outside the corner proves that the fill stayed inside.
  EXPECT_EQ(ReadPixel(9, 9), 0);
  // Starting on the border colour, or off the screen, changes nothing.
  const auto before = screen.pixels;
  // The point (10, 15) lies on the left side, which has the border colour 4.
  FloodFill(10, 15, 7, 4);
  FloodFill(-3, 15, 7, 4);
  EXPECT_EQ(screen.pixels, before);
}

TEST_F(ScreenTest, CaptureReadsStraightFromTheRowMajorBuffer) {
  PlotPixel(0, 91, 9);     // becomes column 11 of the capture's second row
  PlotPixel(319, 90, 8);   // the last real column of the first row
  PlotPixel(319, 199, 7);  // the buffer's very last pixel
  // Both ends count, so columns 309 to 320 are 12 wide. Column 320 of row 90 is offset 90 * 320 +
  // 320 = 29120, the same byte as (0, 91), and so it reads 9.
  const Sprite rightEdge = CaptureSprite(309, 90, 320, 91);
  ASSERT_EQ(rightEdge.width, 12);
  ASSERT_EQ(rightEdge.height, 2);
  EXPECT_EQ(rightEdge.pixels[10], 8);
  EXPECT_EQ(rightEdge.pixels[11], 9);

  // The first row covers offsets 63998 to 64001, but the buffer ends at 63999. Everything beyond
  // reads as 0, so only the second value is set.
  const Sprite pastTheEnd = CaptureSprite(318, 199, 321, 200);
  ASSERT_EQ(pastTheEnd.pixels.size(), 8u);
  EXPECT_EQ(pastTheEnd.pixels, (std::vector<uint8_t>{0, 7, 0, 0, 0, 0, 0, 0}));

  PlotPixel(319, 0, 6);
  // Nine pixels, three rows of three. The last row covers offsets 318 to 320, and 319 is the pixel
  // (319, 0) set above.
  const Sprite beforeTheStart = CaptureSprite(-2, -1, 0, 1);
  // Row -1 lies before the buffer; (-1, 1) is the buffer's pixel just before (0, 1).
  EXPECT_EQ(beforeTheStart.pixels, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 6, 0}));
}

TEST_F(ScreenTest, PutSpriteCopiesEveryPixelItsZerosIncluded) {
  FillBox(0, 0, 319, 199, 3);
  // A ground of 3 makes a copied zero show; on a blank screen it would look the same as a skipped
  // one.
  Sprite sprite{3, 2, {1, 0, 2, 0, 4, 0}};
  PutSprite(sprite, 50, 60);
  EXPECT_EQ(ReadPixel(50, 60), 1);
  EXPECT_EQ(ReadPixel(51, 60), 0);
  EXPECT_EQ(ReadPixel(52, 60), 2);
  // Sprite pixels are stored row by row: index 4 in a sprite 3 wide is row 1, column 1.
  EXPECT_EQ(ReadPixel(51, 61), 4);
  EXPECT_EQ(ReadPixel(52, 61), 0);
  EXPECT_EQ(ReadPixel(53, 60), 3);
}

TEST_F(ScreenTest, PutSpriteNeverWritesOffTheScreen) {
  Sprite sprite{12, 43, std::vector<uint8_t>(12 * 43, 5)};
  PutSprite(sprite, 315, 190);
  // Columns 315 to 319 and rows 190 to 199 remain of the 12 x 43 sprite.
  EXPECT_EQ(LitPixels().size(), 5u * 10u);
  EXPECT_EQ(ReadPixel(0, 191), 0);  // no wrap into the next row
  screen.pixels.fill(0);
  PutSprite(sprite, -6, -40);
  // Here the start is cut off: columns -6 to 5 leave six and rows -40 to 2 leave three.
  EXPECT_EQ(LitPixels().size(), 6u * 3u);
  // A sprite that holds fewer pixels than its size claims is copied as far as it goes.
  screen.pixels.fill(0);
  PutSprite(Sprite{4, 4, {5, 5}}, 10, 10);
  EXPECT_EQ(LitPixels().size(), 2u);
}

TEST_F(ScreenTest, SetGraphicsModeTwiceKeepsPaletteAndPixels) {
  SetPaletteEntry(20, 1, 2, 3);
  PlotPixel(4, 4, 9);
  // Already in graphics mode, so this call must not reset anything.
  SetGraphicsMode();
  EXPECT_EQ(screen.palette[20], (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(ReadPixel(4, 4), 9);
  // Leaving and coming back is a fresh screen.
  SetTextMode();
  SetGraphicsMode();
  EXPECT_EQ(screen.palette, DefaultVgaPalette());
  EXPECT_EQ(ReadPixel(4, 4), 0);
}

TEST_F(ScreenTest, DefaultPaletteHasTheVgaLayout) {
  const struct {
    int entry;
    std::array<uint8_t, 3> rgb;
  } cases[] = {
      {0, {0, 0, 0}},      {1, {0, 0, 42}},    {6, {42, 21, 0}},   {7, {42, 42, 42}},
      {8, {21, 21, 21}},   {9, {21, 21, 63}},  {15, {63, 63, 63}}, {16, {0, 0, 0}},
      {17, {5, 5, 5}},     {23, {24, 24, 24}}, {31, {63, 63, 63}}, {32, {0, 0, 63}},
      {34, {31, 0, 63}},   {36, {63, 0, 63}},  {40, {63, 0, 0}},   {44, {63, 63, 0}},
      {48, {0, 63, 0}},    {52, {0, 63, 63}},  {55, {0, 16, 63}},  {56, {31, 31, 63}},
      {80, {45, 45, 63}},  {104, {0, 0, 28}},  {112, {28, 0, 0}},  {128, {14, 14, 28}},
      {152, {20, 20, 28}}, {176, {0, 0, 16}},  {200, {8, 8, 16}},  {224, {11, 11, 16}},
      {247, {11, 12, 16}}, {248, {0, 0, 0}},   {255, {0, 0, 0}},
  };
  // Components run from 0 to 63, the six bits of the VGA colour registers, and not to 255.
  for (const auto& c : cases) EXPECT_EQ(DefaultVgaPalette()[c.entry], c.rgb) << c.entry;
  EXPECT_EQ(screen.palette, DefaultVgaPalette());
}

TEST_F(ScreenTest, PaletteWritesKeepSixBitsAndResetRestoresTheDefault) {
  SetPaletteEntry(254, 0, 0, 63);
  // Masking with 63 turns 64 into 0, 65 into 1 and -1 into 63.
  SetPaletteEntry(255, 64, 65, -1);
  EXPECT_EQ(screen.palette[254], (std::array<uint8_t, 3>{0, 0, 63}));
  EXPECT_EQ(screen.palette[255], (std::array<uint8_t, 3>{0, 1, 63}));
  ResetPalette();
  EXPECT_EQ(screen.palette, DefaultVgaPalette());
}

// Full six-bit white must become 255, so a plain multiplication by 4, which stops at 252, is not
// enough. The same scaling takes 42 to 170, 21 to 85, 1 to 4 and 16 to 65.
TEST_F(ScreenTest, RgbWidensSixBitComponentsToTheFullRange) {
  SetPaletteEntry(0, 63, 42, 21);
  const std::vector<uint8_t> rgb = ScreenToRgb();
  ASSERT_EQ(rgb.size(), 320u * 200u * 3u);
  // The screen is still blank, so its first pixel shows entry 0, changed just above.
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 170);
  EXPECT_EQ(rgb[2], 85);
  PlotPixel(1, 0, 15);
  SetPaletteEntry(15, 0, 1, 16);
  const std::vector<uint8_t> again = ScreenToRgb();
  // Three bytes per pixel: pixel (1, 0) starts at byte 3.
  EXPECT_EQ(again[3], 0);
  EXPECT_EQ(again[4], 4);
  EXPECT_EQ(again[5], 65);
}

TEST_F(ScreenTest, EveryVisibleChangeIsCounted) {
  // The entries run in order on one screen, and some need the one before: FloodFill fills the
  // circle just drawn, with that circle's colour 4 as its border.
  const struct {
    const char* name;
    void (*change)();
  } changes[] = {
      {"PlotPixel", [] { PlotPixel(1, 1, 2); }},
      {"DrawLine", [] { DrawLine(0, 5, 9, 5, 2); }},
      {"FillBox", [] { FillBox(0, 5, 9, 9, 3); }},
      {"DrawCircle", [] { DrawCircle(50, 50, 5, 4); }},
      {"FloodFill", [] { FloodFill(50, 50, 5, 4); }},
      {"PutSprite",
       [] {
         PutSprite(Sprite{1, 1, {7}}, 0, 0);
       }},
      {"SetPaletteEntry", [] { SetPaletteEntry(3, 1, 1, 1); }},
      {"ResetPalette", [] { ResetPalette(); }},
      {"PrintText", [] { PrintText("x"); }},
      {"ClearScreen", [] { ClearScreen(); }},
  };
  for (const auto& c : changes) {
    const uint32_t before = screen.changeCount;
    c.change();
    // The count only has to grow; an operation may add more than one.
    EXPECT_GT(screen.changeCount, before) << c.name;
  }
}

TEST_F(ScreenTest, ClearScreenBlanksThePixelsAndHomesTheCursor) {
  FillBox(0, 0, 319, 199, 4);
  MoveTextCursor(7, 9);
  ClearScreen();
  EXPECT_TRUE(LitPixels().empty());
  // Text positions count from 1, so home is (1, 1).
  EXPECT_EQ(screen.textRow, 1);
  EXPECT_EQ(screen.textColumn, 1);
}

TEST_F(ScreenTest, ClearScreenOnTheTextScreenOnlyMovesTheCursor) {
  SetTextMode();
  PrintText("already on the terminal");
  MoveTextCursor(5, 5);
  ClearScreen();
  EXPECT_EQ(screen.textRow, 1);
  EXPECT_EQ(screen.textColumn, 1);
  // The newline comes from PrintText. Clearing must add nothing to the terminal output.
  EXPECT_EQ(ReplayTextOutput(), "already on the terminal\n");
}

// One 8 x 8 cell as the text font draws it: ink 15, paper 0.
void ExpectCell(int left, int top, unsigned char code) {
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      // The highest bit of a font row is its leftmost pixel: column 0 tests 0x80 and column 7
      // tests 0x01.
      const int expected = (textFont8x8[code][row] & (0x80 >> column)) ? 15 : 0;
      // The assertion ends this helper at the first wrong pixel, which avoids up to 64 messages
      // for one bad cell; the calling test goes on.
      ASSERT_EQ(ReadPixel(left + column, top + row), expected)
          << "code " << int(code) << " at " << column << "," << row;
    }
  }
}

TEST_F(ScreenTest, PrintTextFillsWholeCellsAtTheCursorThenMovesToTheNextRow) {
  // The ground is neither ink nor paper, so a cell whose paper was left undrawn would show 9
  // instead of 0.
  FillBox(0, 0, 319, 199, 9);
  // Row 3, column 5 puts the first cell at x = (5 - 1) * 8 = 32 and y = (3 - 1) * 8 = 16.
  MoveTextCursor(3, 5);
  PrintText("A#\xDB");
  ExpectCell(32, 16, 'A');
  ExpectCell(40, 16, '#');
  ExpectCell(48, 16, 0xDB);
  // These four pixels touch the printed strip on its left, right, top and bottom.
  EXPECT_EQ(ReadPixel(31, 16), 9);
  EXPECT_EQ(ReadPixel(56, 16), 9);
  EXPECT_EQ(ReadPixel(32, 15), 9);
  EXPECT_EQ(ReadPixel(32, 24), 9);
  EXPECT_EQ(screen.textRow, 4);
  EXPECT_EQ(screen.textColumn, 1);
  PrintText("B");
  ExpectCell(0, 24, 'B');
  EXPECT_TRUE(ReplayTextOutput().empty());
}

// Cells of 8 x 8 give 40 columns and 25 rows. From column 39 two characters fit, at x 304 and 312,
// and the third is dropped instead of wrapping; row 26 is below the screen.
TEST_F(ScreenTest, PrintTextDropsCellsBeyondTheGrid) {
  MoveTextCursor(25, 39);
  PrintText("\xDB\xDB\xDB");
  MoveTextCursor(26, 1);
  PrintText("\xDB");
  ExpectCell(304, 192, 0xDB);
  ExpectCell(312, 192, 0xDB);
  for (const auto& [x, y] : LitPixels()) {
    EXPECT_TRUE(x >= 304 && y >= 192) << x << "," << y;
  }
}

TEST_F(ScreenTest, PrintTextOnTheTextScreenGoesToTheTerminal) {
  SetTextMode();
  PrintText("Font missing");
  PrintText("");
  // The empty string still ends its line, hence the second newline.
  EXPECT_EQ(ReplayTextOutput(), "Font missing\n\n");
  EXPECT_TRUE(LitPixels().empty());
}

}  // namespace
