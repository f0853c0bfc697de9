/* The speed screen's bouncing ball: where its sprite's corner starts, and one frame's step,
 * turning at the walls of the box. Plain C as well as C++, so that the frame probe that
 * follows the ball from outside walks the very path the screen draws. */
#pragma once

typedef struct SpeedBall {
  int x, y, dx, dy;
} SpeedBall;

static inline SpeedBall SpeedBallAtStart(void) {
  SpeedBall ball = {155, 140, 1, 1};
  return ball;
}

static inline void StepSpeedBall(SpeedBall* ball) {
  ball->x += ball->dx;
  ball->y += ball->dy;
  if (ball->x == 3)
    ball->dx = 1;
  else if (ball->x == 300)
    ball->dx = -1;
  if (ball->y == 81)
    ball->dy = 1;
  else if (ball->y == 182)
    ball->dy = -1;
}
