// bouncetron-icon: draws the desktop icon from the game's own ball and paddle sprites, in
// the match palette, onto a 64 x 64 picture.
#include <cstdio>
#include <string>
#include <vector>

#include "display/palette.h"
#include "match/sprites.h"
#include "platform/png_writer.h"
#include "platform/replay/replay_host.h"
#include "platform/screen.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]).rfind('-', 0) == 0) {
    std::fputs("usage: bouncetron-icon OUT.png\n", stderr);
    return 2;
  }
  ReplayOptions options;
  options.echoTextToStdout = false;
  ReplayBegin(options, {});
  SetGraphicsMode();
  BuildSprites();
  ClearScreen();
  LoadMatchPalette();
  // A 32 x 32 scene of the screen, doubled: a paddle on each side and the ball between them.
  constexpr int sceneX = 100, sceneY = 80, sceneSize = 32, scale = 2;
  PutSprite(ballSprite, sceneX + 8, sceneY + 8);
  const Sprite& paddle = leftPaddleSprite;
  for (int y = 0; y < sceneSize; ++y) {
    for (int x = 0; x < 4; ++x) {
      PlotPixel(sceneX + x, sceneY + y, paddle.pixels[(y + 6) * paddle.width + 4 + x]);
      PlotPixel(sceneX + sceneSize - 4 + x, sceneY + y,
                paddle.pixels[(y + 6) * paddle.width + 4 + x]);
    }
  }
  const std::vector<uint8_t> rgb = ScreenToRgb();
  std::vector<uint8_t> icon;
  const int size = sceneSize * scale;
  icon.reserve(size * size * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const size_t from =
          3 * static_cast<size_t>((sceneY + y / scale) * screenWidth + sceneX + x / scale);
      icon.insert(icon.end(), rgb.begin() + static_cast<long>(from),
                  rgb.begin() + static_cast<long>(from) + 3);
    }
  }
  if (!WritePng(argv[1], size, size, icon)) {
    std::fprintf(stderr, "bouncetron-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
