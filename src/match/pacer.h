// The frame pacer: a busy loop calibrated once against the timer tick.
#pragma once

#include <cstdint>

struct PacerState {
  int32_t calibrationCount = 0;  // loop iterations per timer tick; 0 = not yet calibrated
  int32_t waitCounter = 0;
  float tickSnapshot = 0.0f;
};

extern PacerState pacerState;

void FramePacer(float speed);

// The number of wait iterations for a speed: round(calibrationCount * speed) \ 54.
int64_t PacerWaitCount(int32_t calibrationCount, float speed);
