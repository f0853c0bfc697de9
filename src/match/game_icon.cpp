// The icon's scene, 32 x 32 pixels of the court, and its resampling to any side: whole
// multiples stay blocky, other sides take each pixel's share of the scene by area.
#include "match/game_icon.h"

#include <algorithm>
#include <array>

#include "display/palette.h"
#include "machine/screen.h"
#include "match/sprites.h"

namespace {

constexpr int scenePixels = 32;
// The paddles show four columns of their middle, a little in from the sprite's top; the
// ball sits in the middle of the scene.
constexpr int paddleFirstColumn = 4;
constexpr int paddleColumns = 4;
constexpr int paddleFirstRow = 6;
constexpr int ballOffset = 8;

using Scene = std::array<uint8_t, scenePixels * scenePixels>;

uint8_t SpritePixel(const Sprite& sprite, int column, int row) {
  const size_t index = static_cast<size_t>(row) * sprite.width + column;
  return index < sprite.pixels.size() ? sprite.pixels[index] : 0;
}

Scene ComposeScene() {
  Scene scene{};
  for (int y = 0; y < scenePixels; ++y) {
    for (int x = 0; x < paddleColumns; ++x) {
      const uint8_t left = SpritePixel(leftPaddleSprite, paddleFirstColumn + x, paddleFirstRow + y);
      const uint8_t right =
          SpritePixel(rightPaddleSprite, paddleFirstColumn + x, paddleFirstRow + y);
      scene[y * scenePixels + x] = left;
      scene[y * scenePixels + scenePixels - paddleColumns + x] = right;
    }
  }
  for (int y = 0; y < ballSprite.height; ++y) {
    for (int x = 0; x < ballSprite.width; ++x) {
      const int sceneX = ballOffset + x;
      const int sceneY = ballOffset + y;
      if (sceneX < scenePixels && sceneY < scenePixels) {
        scene[sceneY * scenePixels + sceneX] = SpritePixel(ballSprite, x, y);
      }
    }
  }
  return scene;
}

// How much of scene pixel `from` (of sidePixels units each) lies in icon pixel `to` (of
// scenePixels units each), on the common grid of scenePixels * sidePixels units.
int Overlap(int from, int to, int sidePixels) {
  const int start = std::max(from * sidePixels, to * scenePixels);
  const int end = std::min((from + 1) * sidePixels, (to + 1) * scenePixels);
  return std::max(0, end - start);
}

}  // namespace

std::vector<uint8_t> DrawGameIcon(int sidePixels) {
  if (sidePixels <= 0) return {};
  const ScreenModel savedScreen = screen;
  const Sprite savedSprites[] = {leftPaddleSprite, rightPaddleSprite, ballSprite};

  screen.pixels.fill(0);
  BuildSprites();
  LoadMatchPalette();
  const Scene scene = ComposeScene();
  const auto palette = screen.palette;

  screen = savedScreen;
  leftPaddleSprite = savedSprites[0];
  rightPaddleSprite = savedSprites[1];
  ballSprite = savedSprites[2];

  // Colour 0 is the empty court: transparent. Colours are summed weighted by their
  // opacity, so that the empty court blends into an edge without darkening it.
  std::vector<uint8_t> rgba(static_cast<size_t>(sidePixels) * sidePixels * 4);
  const long area = static_cast<long>(scenePixels) * scenePixels;
  for (int y = 0; y < sidePixels; ++y) {
    for (int x = 0; x < sidePixels; ++x) {
      long opaque = 0;
      std::array<long, 3> colour{};
      const int firstRow = y * scenePixels / sidePixels;
      const int firstColumn = x * scenePixels / sidePixels;
      for (int row = firstRow; row < scenePixels; ++row) {
        const int rowShare = Overlap(row, y, sidePixels);
        if (rowShare == 0) break;
        for (int column = firstColumn; column < scenePixels; ++column) {
          const int columnShare = Overlap(column, x, sidePixels);
          if (columnShare == 0) break;
          const uint8_t index = scene[row * scenePixels + column];
          if (index == 0) continue;
          const long weight = static_cast<long>(rowShare) * columnShare;
          opaque += weight;
          for (int c = 0; c < 3; ++c)
            colour[c] += weight * WidenPaletteComponent(palette[index][c]);
        }
      }
      uint8_t* pixel = &rgba[(static_cast<size_t>(y) * sidePixels + x) * 4];
      if (opaque > 0) {
        for (int c = 0; c < 3; ++c)
          pixel[c] = static_cast<uint8_t>((colour[c] + opaque / 2) / opaque);
      }
      pixel[3] = static_cast<uint8_t>((opaque * 255 + area / 2) / area);
    }
  }
  return rgba;
}
