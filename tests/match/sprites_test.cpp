// The sprites' exact pictures, their borders that wipe old copies, and the court lines.
#include <algorithm>

#include "support/match_fixture.h"

namespace {

// The paddle as described by its rings: distance to the body's edge picks the colour.
int ExpectedPaddlePixel(int column, int row) {
  // The picture is 12 by 43 with a border of colour 0, one pixel wide, so the body spans columns 1
  // to 10 and rows 1 to 41.
  if (column < 1 || column > 10 || row < 1 || row > 41) return 0;
  // The nearest of the four edges decides. Column 3, row 20 gives min(2, 7, 19, 21) = 2, hence
  // colour 8.
  const int ring = std::min({column - 1, 10 - column, row - 1, 41 - row});
  if (ring < 4) return 10 - ring;
  // The ring number never passes 4 because the body is ten columns wide. Ring 4 is therefore
  // columns 5 and 6 over rows 5 to 37, with its two end rows one shade brighter at 6.
  return (row == 5 || row == 37) ? 6 : 5;
}

// Pixels are stored row by row, so the width is the stride. Nothing here checks the range; callers
// assert the sprite's size first.
int SpritePixel(const Sprite& sprite, int column, int row) {
  return sprite.pixels[static_cast<size_t>(row * sprite.width + column)];
}

TEST_F(MatchTest, PaddleSpritesAreTheSameRingedPicture) {
  for (const Sprite* sprite : {&leftPaddleSprite, &rightPaddleSprite}) {
    ASSERT_EQ(sprite->width, 12);
    ASSERT_EQ(sprite->height, 43);
    for (int row = 0; row < 43; ++row) {
      for (int column = 0; column < 12; ++column) {
        EXPECT_EQ(SpritePixel(*sprite, column, row), ExpectedPaddlePixel(column, row))
            << "column " << column << " row " << row;
      }
    }
  }
  EXPECT_EQ(leftPaddleSprite.pixels, rightPaddleSprite.pixels);
}

TEST_F(MatchTest, BallSpriteIsARedRampInsideAClearBorder) {
  ASSERT_EQ(ballSprite.width, 17);
  ASSERT_EQ(ballSprite.height, 17);
  // The limits start outside the sprite, so a ball without any ink would fail the checks after the
  // loop.
  int minColumn = 17, maxColumn = -1, minRow = 17, maxRow = -1;
  for (int row = 0; row < 17; ++row) {
    for (int column = 0; column < 17; ++column) {
      const int colour = SpritePixel(ballSprite, column, row);
      if (colour == 0) continue;
      EXPECT_GE(colour, 200);
      EXPECT_LE(colour, 207);
      minColumn = std::min(minColumn, column);
      maxColumn = std::max(maxColumn, column);
      minRow = std::min(minRow, row);
      maxRow = std::max(maxRow, row);
    }
  }
  // The ink reaches 7 columns from centre column 8 but only 6 rows from centre row 8, which gives
  // 1 to 15 and 2 to 14. At least one clear pixel is left on every side, which a one-pixel move
  // relies on.
  EXPECT_EQ(minColumn, 1);
  EXPECT_EQ(maxColumn, 15);
  EXPECT_EQ(minRow, 2);
  EXPECT_EQ(maxRow, 14);
  // Across the middle row each ring shows once, brightening towards the centre.
  for (int offset = 0; offset <= 7; ++offset) {
    EXPECT_EQ(SpritePixel(ballSprite, 8 - offset, 8), 207 - offset);
    EXPECT_EQ(SpritePixel(ballSprite, 8 + offset, 8), 207 - offset);
  }
  // Down the middle column each ring reaches round(r * 213 / 256) rows from the centre:
  // 6, 5, 4, 3, 2, 2, 1, 0 for r = 7 .. 0, so rings 3 and 2 end on the same row and ring 3
  // (colour 204) never shows there.
  const int middleColumn[17] = {0,   0,   200, 201, 202, 203, 205, 206, 207,
                                206, 205, 203, 202, 201, 200, 0,   0};
  for (int row = 0; row < 17; ++row) EXPECT_EQ(SpritePixel(ballSprite, 8, row), middleColumn[row]);
  // Centred on column 8, row 8: the same picture mirrored either way.
  for (int row = 0; row < 17; ++row) {
    for (int column = 0; column < 17; ++column) {
      const int colour = SpritePixel(ballSprite, column, row);
      EXPECT_EQ(SpritePixel(ballSprite, 16 - column, row), colour) << column << "," << row;
      EXPECT_EQ(SpritePixel(ballSprite, column, 16 - row), colour) << column << "," << row;
    }
  }
}

TEST_F(MatchTest, BuildingLeavesThePaddlesButClearsTheBall) {
  ResetProgramState();
  BeginMachine();
  SetGraphicsMode();
  BuildSprites();
  // Both corners count, so columns 143 to 159 and rows 92 to 108 are the ball's full 17 by 17
  // area.
  EXPECT_EQ(CountPixels(143, 92, 159, 108, 0), 17 * 17);
  // Colour 10 is the paddle's outermost ring, so each of these two points lies on a paddle's edge.
  EXPECT_EQ(ReadPixel(1, 90), 10);
  EXPECT_EQ(ReadPixel(319, 130), 10);
}

// A case holds only the sprite's address, so the list can be made before the sprites are built.
struct MoveCase {
  const char* name;
  const Sprite* sprite;
  int dx, dy;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
  const char* sprite = c.sprite == &ballSprite ? "the ball" : "a paddle";
  *os << c.name << ": " << sprite << " moved by " << c.dx << ", " << c.dy;
}

class SpriteMoveTest : public MatchTest, public ::testing::WithParamInterface<MoveCase> {};

// Works only if a sprite's 0 pixels are drawn too. With the ball at x 100 its ink covers 101 to
// 115; one step right, the new copy starts at 101 and its clear column 0 wipes the old left edge.
TEST_P(SpriteMoveTest, MovingOnePixelLeavesNoTrace) {
  const MoveCase& c = GetParam();
  const int x = 100, y = 80;
  PutSprite(*c.sprite, x, y);
  PutSprite(*c.sprite, x + c.dx, y + c.dy);
  const auto moved = screen.pixels;
  // Drawing once on a cleared screen gives the reference: the same position with no earlier copy
  // beneath it.
  ClearScreen();
  PutSprite(*c.sprite, x + c.dx, y + c.dy);
  EXPECT_TRUE(moved == screen.pixels);
}

// Every step is one pixel per axis, the most that a border one pixel wide can wipe. Paddles are
// tried up and down, the ball along its four diagonals.
INSTANTIATE_TEST_SUITE_P(Sprites, SpriteMoveTest,
                         ::testing::Values(MoveCase{"PaddleUp", &leftPaddleSprite, 0, -1},
                                           MoveCase{"PaddleDown", &rightPaddleSprite, 0, 1},
                                           MoveCase{"BallUpLeft", &ballSprite, -1, -1},
                                           MoveCase{"BallUpRight", &ballSprite, 1, -1},
                                           MoveCase{"BallDownLeft", &ballSprite, -1, 1},
                                           MoveCase{"BallDownRight", &ballSprite, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchTest, CourtLinesMeetWithTheBottomLineOnTop) {
  DrawCourtLines();
  // The centre line shows 254 right up to its neighbours, while rows 10 and 199 keep 255 where
  // they cross column 160.
  EXPECT_EQ(ReadPixel(160, 11), 254);
  EXPECT_EQ(ReadPixel(160, 198), 254);
  EXPECT_EQ(ReadPixel(160, 199), 255);
  EXPECT_EQ(ReadPixel(160, 10), 255);
  EXPECT_EQ(CountPixels(0, 10, 319, 10, 255), 320);
  EXPECT_EQ(CountPixels(0, 199, 319, 199, 255), 320);
  // Cut at the right edge, not wrapped onto the next row.
  EXPECT_EQ(ReadPixel(0, 11), 0);
  // Rows 0 to 9 lie above the court and must stay untouched.
  EXPECT_EQ(CountPixels(0, 0, 319, 9, 0), 320 * 10);
}

}  // namespace
