// The icon at every side the install ships: the ball between two paddles on a transparent
// ground, blocky at whole multiples, the same coverage at any side, and the screen and the
// sprites left as they were found.
#include "match/game_icon.h"

#include <cstdlib>

#include "support/match_fixture.h"

namespace {

struct Rgba {
  int red, green, blue, alpha;
};

Rgba PixelAt(const std::vector<uint8_t>& icon, int side, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * side + x) * 4;
  return {icon[at], icon[at + 1], icon[at + 2], icon[at + 3]};
}

double Coverage(const std::vector<uint8_t>& icon, int side) {
  long alpha = 0;
  for (size_t at = 3; at < icon.size(); at += 4) alpha += icon[at];
  return static_cast<double>(alpha) / (255.0 * side * side);
}

class IconSide : public MatchTest, public testing::WithParamInterface<int> {};

TEST_P(IconSide, ShowsTheBallBetweenTwoPaddlesOnAClearGround) {
  const int side = GetParam();
  const std::vector<uint8_t> icon = DrawGameIcon(side);
  ASSERT_EQ(icon.size(), static_cast<size_t>(side) * side * 4);
  const int last = side - 1;
  const int middle = side / 2;
  // Above and below the ball, and between it and each paddle, the court is empty.
  for (const auto& [x, y] : {std::pair{middle, 0},
                             {middle, last},
                             {side * 6 / 32, middle},
                             {last - side * 6 / 32, middle}}) {
    EXPECT_EQ(PixelAt(icon, side, x, y).alpha, 0) << "at " << x << ", " << y;
  }
  const Rgba centre = PixelAt(icon, side, middle, middle);
  EXPECT_EQ(centre.alpha, 255);
  EXPECT_GT(centre.red, 4 * (centre.green + centre.blue) + 100) << "the ball's centre is red";
  for (const int x : {0, last}) {
    const Rgba paddle = PixelAt(icon, side, x, middle);
    EXPECT_EQ(paddle.alpha, 255) << "paddle at column " << x;
    EXPECT_TRUE(paddle.red == paddle.green && paddle.green == paddle.blue && paddle.red > 100)
        << "paddle at column " << x << " is not light grey: " << paddle.red << " " << paddle.green
        << " " << paddle.blue;
  }
  // Every side shows as much of the scene as the 32-pixel one, give or take the rounding.
  EXPECT_NEAR(Coverage(icon, side), Coverage(DrawGameIcon(32), 32), 0.005);
}

class IconMultiple : public MatchTest, public testing::WithParamInterface<int> {};

TEST_P(IconMultiple, BlowsUpEachPixelOfTheSmallest) {
  const int side = GetParam();
  const int scale = side / 32;
  const std::vector<uint8_t> small = DrawGameIcon(32);
  const std::vector<uint8_t> icon = DrawGameIcon(side);
  ASSERT_EQ(icon.size(), static_cast<size_t>(side) * side * 4);
  int differing = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const Rgba got = PixelAt(icon, side, x, y);
      const Rgba want = PixelAt(small, 32, x / scale, y / scale);
      differing += (got.red != want.red || got.green != want.green || got.blue != want.blue ||
                    got.alpha != want.alpha)
                       ? 1
                       : 0;
    }
  }
  EXPECT_EQ(differing, 0);
}

std::string SideName(const testing::TestParamInfo<int>& info) {
  return "Side" + std::to_string(info.param);
}
INSTANTIATE_TEST_SUITE_P(Icon, IconSide, testing::Values(16, 32, 48, 64, 128, 256), SideName);
INSTANTIATE_TEST_SUITE_P(Icon, IconMultiple, testing::Values(64, 128, 256), SideName);

TEST_F(MatchTest, IconLeavesTheScreenAndTheSpritesAsItFoundThem) {
  DrawCourtLines();
  PutSprite(ballSprite, 40, 50);
  SetPaletteEntry(254, 1, 2, 3);
  // A sprite the game would never build: the icon must draw from its own, and put this back.
  ballSprite = Sprite{1, 1, {9}};
  const ScreenModel before = screen;
  const Sprite paddleBefore = leftPaddleSprite;

  const std::vector<uint8_t> icon = DrawGameIcon(48);

  EXPECT_EQ(screen.pixels, before.pixels);
  EXPECT_EQ(screen.palette, before.palette);
  EXPECT_EQ(screen.changeCount, before.changeCount);
  EXPECT_EQ(screen.graphicsMode, before.graphicsMode);
  EXPECT_EQ(ballSprite.width, 1);
  EXPECT_EQ(ballSprite.pixels, std::vector<uint8_t>{9});
  EXPECT_EQ(leftPaddleSprite.pixels, paddleBefore.pixels);
  EXPECT_EQ(PixelAt(icon, 48, 24, 24).alpha, 255) << "the icon's own ball";
}

TEST(GameIcon, NoSideGivesNoPicture) {
  EXPECT_TRUE(DrawGameIcon(0).empty());
  EXPECT_TRUE(DrawGameIcon(-16).empty());
}

}  // namespace
