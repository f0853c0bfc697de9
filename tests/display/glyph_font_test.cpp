// DrawText's five styles on tiny fixture fonts, the glyph record's edges, and the loader.
#include "display/glyph_font.h"

#include <gtest/gtest.h>

#include "display/display_fixture.h"
#include "hosts/replay/replay_host.h"

namespace {

class GlyphFontTest : public ::testing::Test {
 protected:
  void SetUp() override { BeginGraphicsScreen(); }
};

const std::vector<std::string> dotTopLeft = {"#"};
const std::vector<std::string> firstColumn = {"#", "#", "#", "#", "#", "#", "#", "#", "#"};

TEST_F(GlyphFontTest, EmptyTextDrawsNothing) {
  glyphFont.fill(1);
  const uint32_t before = screen.changeCount;
  for (int16_t style = 1; style <= 5; ++style) DrawText("", 10, 10, 2, 3, style, 40);
  EXPECT_EQ(screen.changeCount, before);
  EXPECT_TRUE(PaintedPixels().empty());
}

TEST_F(GlyphFontTest, GlyphsFollowEachOtherNineColumnsApart) {
  SetGlyph('A', {"#########", "#########"});
  SetGlyph('B', {"#  #"});
  const struct {
    int16_t xStep;
    int columnZero, columnThree;
  } cases[] = {{1, 19, 22}, {2, 28, 34}, {3, 37, 46}};
  for (const auto& c : cases) {
    screen.pixels.fill(0);
    // Style 1 with a y step of 1 plots single pixels; at row 0 there is no slant.
    DrawText("AB", 10, 0, c.xStep, 1, 1, 40);
    EXPECT_EQ(ReadPixel(c.columnZero, 0), 40) << c.xStep;
    EXPECT_EQ(ReadPixel(c.columnThree, 0), 40) << c.xStep;
    EXPECT_EQ(ReadPixel(c.columnZero + 1, 0), 0) << c.xStep;
    // The last column of "A" sits just left of "B"'s first.
    EXPECT_EQ(ReadPixel(c.columnZero - c.xStep, 0), 40) << c.xStep;
  }
}

TEST_F(GlyphFontTest, StyleOneLeansByFourTenthsOfTheScreenRow) {
  SetGlyph('I', firstColumn);
  DrawText("I", 18, 100, 1, 1, 1, 128);
  const int expectedColumn[9] = {58, 58, 59, 59, 60, 60, 60, 61, 61};
  std::set<std::pair<Point, int>> expected;
  for (int k = 0; k < 9; ++k) expected.insert({{expectedColumn[k], 100 + k}, 128});
  EXPECT_EQ(PaintedPixels(), expected);
}

TEST_F(GlyphFontTest, StyleOneWithTallerRowsSlantsWholeBlocks) {
  SetGlyph('.', dotTopLeft);
  // The block is (xStep + 1) x (yStep + 1) pixels; each of its rows leans on its own.
  DrawText(".", 0, 0, 1, 2, 1, 9);
  const std::set<std::pair<Point, int>> expected = {{{0, 0}, 9}, {{1, 0}, 9}, {{0, 1}, 9},
                                                    {{1, 1}, 9}, {{1, 2}, 9}, {{2, 2}, 9}};
  EXPECT_EQ(PaintedPixels(), expected);
}

TEST_F(GlyphFontTest, StyleTwoDrawsUprightDotsOnTheBlueUnderlineRamp) {
  SetGlyph('_', {"#", "#"});
  // Colour 7 with a y step of 2: 7 + 9 on the first row, 3 more per screen row below it.
  DrawText("_", 40, 40, 1, 2, 2, 7);
  std::set<std::pair<Point, int>> expected;
  for (int y = 38; y <= 39; ++y) expected.insert({{40, y}, 16});
  for (int y = 40; y <= 44; ++y) expected.insert({{40, y}, 22});
  EXPECT_EQ(PaintedPixels(), expected);
}

TEST_F(GlyphFontTest, StyleThreeShadesTheEmptyPixelsLeftOfAndAboveEachBlock) {
  SetGlyph('.', dotTopLeft);
  DrawText(".", 20, 30, 2, 3, 3, 0);
  // Colour 0 on the text's first row leaves zeros there, which the later tests shade.
  const std::vector<std::vector<int>> expected = {
      {0, 62, 62, 62, 0},   //
      {62, 62, 62, 62, 0},  //
      {62, 2, 2, 2, 0},     //
      {62, 4, 4, 4, 0},     //
      {62, 6, 6, 6, 0},     //
      {0, 0, 0, 0, 0},
  };
  EXPECT_EQ(Region(19, 29, 5, 6), expected);
  EXPECT_EQ(PaintedPixels().size(), 19u);
}

TEST_F(GlyphFontTest, StyleFourSlantsShadesOnlyToTheLeft) {
  SetGlyph('.', dotTopLeft);
  DrawText(".", 10, 10, 1, 1, 4, 10);
  const std::vector<std::vector<int>> expected = {
      {0, 0, 0, 0},     // nothing above: style 4 does not look up
      {72, 10, 10, 0},  //
      {72, 17, 17, 0},  //
      {0, 0, 0, 0},
  };
  EXPECT_EQ(Region(13, 9, 4, 4), expected);
  EXPECT_EQ(PaintedPixels().size(), 6u);
}

TEST_F(GlyphFontTest, StyleFiveRampsByRowWithAShadowBelowRight) {
  SetGlyph('I', firstColumn);
  DrawText("I", 50, 50, 1, 1, 5, 128);
  std::set<std::pair<Point, int>> expected;
  for (int k = 0; k < 9; ++k) {
    expected.insert({{50, 50 + k}, 128 + 7 * k});
    expected.insert({{51, 51 + k}, 108});
  }
  EXPECT_EQ(PaintedPixels(), expected);
}

TEST_F(GlyphFontTest, StyleFiveShadowGivesWayToALaterGlyphPixel) {
  SetGlyph('\\', {"# ", " #"});
  DrawText("\\", 50, 50, 1, 1, 5, 128);
  EXPECT_EQ(ReadPixel(51, 51), 135);
  EXPECT_EQ(ReadPixel(52, 52), 108);
}

TEST_F(GlyphFontTest, UnknownStylesAndAZeroRowStepDrawNothing) {
  glyphFont.fill(1);
  for (int16_t style : {0, 6, -1, 100}) DrawText("AB", 10, 10, 1, 1, style, 40);
  // Styles that ramp by row divide by the row step; a zero step must not bring the game down.
  for (int16_t style = 2; style <= 5; ++style) DrawText("AB", 10, 10, 1, 0, style, 40);
  EXPECT_TRUE(PaintedPixels().empty());
}

TEST_F(GlyphFontTest, CodesOutsideTheRecordAreEmptyButStillTakeTheirRoom) {
  const struct {
    std::string text;
    size_t pixels;
    int leftmost;
    bool topLeftSet;
  } cases[] = {
      {std::string("\0A", 2), 81, 9, false},  // code 0 lies wholly before the record
      {"\xC8"
       "A",
       81, 9, false},          // code 200 wholly after it
      {"\x01", 80, 0, false},  // code 1 loses only its first byte
      {"\x80", 81, 0, true},   // code 128 is the last whole block
      {"\x81", 1, 0, true},    // code 129 keeps only its first byte
  };
  for (const auto& c : cases) {
    screen.pixels.fill(0);
    glyphFont.fill(1);
    DrawText(c.text, 0, 0, 1, 1, 1, 40);
    const auto painted = PaintedPixels();
    EXPECT_EQ(painted.size(), c.pixels) << c.text.size();
    int leftmost = screenWidth;
    for (const auto& [point, colour] : painted) leftmost = std::min(leftmost, point.first);
    EXPECT_EQ(leftmost, c.leftmost) << c.text.size();
    EXPECT_EQ(ReadPixel(0, 0) != 0, c.topLeftSet) << c.text.size();
  }
}

TEST(GlyphFontLoad, MissingOrTinyFileShowsTheMessageAndWaitsForAKey) {
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;  // empty: no file at all
  } cases[] = {{"missing", {}}, {"one byte", {7}}};
  for (const auto& c : cases) {
    ScratchFolder folder;
    if (!c.bytes.empty()) folder.Write(glyphFontFile, c.bytes);
    BeginHeadless();
    ReplayQueueKey("x");
    ReplayQueueKey("y");
    EXPECT_FALSE(LoadGlyphFont()) << c.name;
    EXPECT_EQ(ReplayTextOutput(), std::string(fontMessage) + "\n") << c.name;
    EXPECT_EQ(ReplayPendingKeys(), 1u) << c.name;  // exactly one key was taken
    EXPECT_FALSE(screen.graphicsMode) << c.name;
  }
}

TEST(GlyphFontLoad, ReadsTheRecordAndNoMore) {
  const struct {
    const char* name;
    size_t fileBytes;
  } cases[] = {{"two bytes", 2}, {"short", 5000}, {"exact", 10368}, {"long", 10400}};
  for (const auto& c : cases) {
    std::vector<unsigned char> bytes(c.fileBytes);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i % 251 + 1);
    ScratchFolder folder;
    folder.Write(glyphFontFile, bytes);
    BeginHeadless();
    glyphFont.fill(0xEE);  // what an earlier load left must not survive past a short file
    EXPECT_TRUE(LoadGlyphFont()) << c.name;
    for (size_t i = 0; i < glyphFont.size(); ++i) {
      const unsigned char expected = i < bytes.size() ? bytes[i] : 0;
      ASSERT_EQ(glyphFont[i], expected) << c.name << " byte " << i;
    }
    EXPECT_TRUE(ReplayTextOutput().empty()) << c.name;
  }
}

}  // namespace
