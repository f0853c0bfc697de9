// The paddle and ball sprites, drawn once while the palette is black and captured, and the
// three court lines whose colours come from the palette alone.
#include "match/sprites.h"

Sprite leftPaddleSprite;
Sprite rightPaddleSprite;
Sprite ballSprite;

namespace {

// Nested one-pixel rings from the outside in; the last box has crossed corners and so fills
// the two-column core between them.
void DrawPaddle(int x1, int x2) {
  int y1 = 90;
  int y2 = 130;
  for (int colour = 10; colour >= 5; --colour) {
    FillBox(x1, y1, x2, y2, colour);
    ++x1;
    ++y1;
    --x2;
    --y2;
  }
}

constexpr int ballCentreX = 151;
constexpr int ballCentreY = 100;

}  // namespace

void DrawPaddlesAndBall() {
  DrawPaddle(1, 10);
  DrawPaddle(310, 319);
  for (int radius = 7; radius >= 0; --radius) {
    const int colour = 200 + (7 - radius);
    DrawCircle(ballCentreX, ballCentreY, radius, colour);
    FloodFill(ballCentreX, ballCentreY, colour, colour);
  }
}

void BuildSprites() {
  DrawPaddlesAndBall();
  leftPaddleSprite = CaptureSprite(0, 89, 11, 131);
  // One column past the right edge: the capture reads it from x 0 of the next row, which is
  // still background here.
  rightPaddleSprite = CaptureSprite(309, 89, 320, 131);
  ballSprite = CaptureSprite(143, 92, 159, 108);
  FillBox(143, 92, 159, 108, 0);
}

void DrawCourtLines() {
  DrawLine(160, 11, 160, 199, 254);
  // The bottom line comes after the centre line, so their shared pixel shows red.
  DrawLine(0, 10, 320, 10, 255);
  DrawLine(0, 199, 320, 199, 255);
}
