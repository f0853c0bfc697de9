// The rally loop: each frame steps the ball, decides bounces and points by reading one pixel
// of last frame's picture, reads the keys, moves the paddles, steps the music, redraws and
// waits out the frame.
#include "match/rally.h"

#include "display/palette.h"
#include "machine/screen.h"
#include "match/controls.h"
#include "match/pacer.h"
#include "match/serve.h"
#include "match/sprites.h"
#include "music/sequencer.h"

namespace {

constexpr int16_t frameCountWrap = 15000;

void MoveBall() {
  MatchState& m = matchState;
  const bool left = m.ballDirection == UpLeft || m.ballDirection == DownLeft;
  const bool up = m.ballDirection == UpLeft || m.ballDirection == UpRight;
  m.ballX = static_cast<int16_t>(m.ballX + (left ? -m.ballStep : m.ballStep));
  m.ballY = static_cast<int16_t>(m.ballY + (up ? -m.ballStep : m.ballStep));
}

// How each event turns the ball, by direction 1..4; 0 leaves the direction as it is.
using BounceTable = int16_t[5];
constexpr BounceTable leftHitTurn = {0, UpRight, 0, DownRight, 0};
constexpr BounceTable rightHitTurn = {0, 0, UpLeft, 0, DownLeft};
constexpr BounceTable topTurn = {0, DownLeft, DownRight, 0, 0};
constexpr BounceTable bottomTurn = {0, 0, 0, UpLeft, UpRight};

void Bounce(const BounceTable& table) {
  int16_t& direction = matchState.ballDirection;
  if (direction >= UpLeft && direction <= DownRight && table[direction] != 0) {
    direction = table[direction];
  }
}

// The probes read the picture the previous frame left, before this frame's redraw; anything
// but background there is a paddle.
Transfer TestSides() {
  MatchState& m = matchState;
  if (m.ballX <= m.ballLeft) {
    if (ReadPixel(m.ballX + 1, m.ballY + 9) != 0) {
      Bounce(leftHitTurn);
      return Transfer::Continue;
    }
    ++m.rightScore;
    return Serve();
  }
  if (m.ballX >= m.ballRight) {
    if (ReadPixel(m.ballX + 16, m.ballY + 7) != 0) {
      Bounce(rightHitTurn);
      return Transfer::Continue;
    }
    ++m.leftScore;
    return Serve();
  }
  return Transfer::Continue;
}

void TestWalls() {
  const MatchState& m = matchState;
  if (m.ballY <= m.ballTop) {
    Bounce(topTurn);
  } else if (m.ballY >= m.ballBottom) {
    Bounce(bottomTurn);
  }
}

// One row per frame whatever the ball's step, and never past the limits.
void MovePaddle(int16_t motion, int16_t& paddleY) {
  const MatchState& m = matchState;
  if (motion == Up && m.paddleTop < paddleY)
    --paddleY;
  else if (motion == Down && m.paddleBottom > paddleY)
    ++paddleY;
}

// Each sprite's border of background wipes its one-pixel-old copy, so nothing is erased.
void Redraw() {
  const MatchState& m = matchState;
  DrawLine(160, 11, 160, 198, 254);
  PutSprite(ballSprite, m.ballX, m.ballY);
  PutSprite(leftPaddleSprite, m.leftPaddleX, m.leftPaddleY);
  PutSprite(rightPaddleSprite, m.rightPaddleX, m.rightPaddleY);
}

}  // namespace

Transfer RallyFrame() {
  MatchState& m = matchState;
  MoveBall();
  // A point serves afresh, and the rest of the frame runs on the new positions.
  const Transfer afterSides = TestSides();
  if (afterSides != Transfer::Continue) return afterSides;
  TestWalls();

  ControlResult controls = ControlResult::Continue;
  if (gameSettings.mode == 1)
    controls = PollOnePlayerControls();
  else if (gameSettings.mode == 2)
    controls = PollTwoPlayerControls();
  if (controls == ControlResult::MatchAbandoned) return Transfer::EnterMainMenu;

  MovePaddle(m.leftMotion, m.leftPaddleY);
  MusicTick();
  MovePaddle(m.rightMotion, m.rightPaddleY);
  Redraw();
  FramePacer(gameSettings.gameSpeed);

  if (m.frameCount % 2 == 0) PulseCentreLine();
  if (m.frameCount == frameCountWrap) m.frameCount = 0;
  ++m.frameCount;
  return Transfer::Continue;
}

Transfer RunRally() {
  for (;;) {
    const Transfer next = RallyFrame();
    if (next != Transfer::Continue) return next;
  }
}
