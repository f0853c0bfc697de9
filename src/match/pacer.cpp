// The frame pacer: a busy loop whose rate is counted once against the timer tick, so that
// each unit of gameSpeed adds a fifty-fourth of a tick to every frame on any machine.
#include "match/pacer.h"

#include <cmath>

#include "machine/clock.h"

PacerState pacerState;

namespace {

constexpr float noTickSentinel = 256.0f;  // no tick byte equals it
constexpr int64_t waitDivisor = 54;

// The one loop body of calibration and wait alike, so that a counted iteration and a waited
// one cost the same time. The counter is volatile so the optimiser keeps every iteration.
// Returns the final counter; stops when it reaches 0 or when the tick test says so.
int32_t RunPacerLoop(int32_t startCount, bool stopWhenTickDiffers) {
  volatile int32_t counter = startCount;
  volatile float snapshot = pacerState.tickSnapshot;
  for (;;) {
    // Unsigned arithmetic: the counter may wrap around on a very fast machine.
    counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
    if (counter == 0) break;
    const bool tickDiffers = static_cast<float>(ReadTickByte()) != snapshot;
    if (tickDiffers == stopWhenTickDiffers) break;
  }
  return counter;
}

void Calibrate() {
  const int first = ReadTickByte();
  // Start counting on a tick edge, so the count covers one whole tick.
  do {
    pacerState.tickSnapshot = static_cast<float>(ReadTickByte());
  } while (pacerState.tickSnapshot == static_cast<float>(first));
  pacerState.calibrationCount = RunPacerLoop(pacerState.calibrationCount, true);
  pacerState.tickSnapshot = noTickSentinel;
}

}  // namespace

int64_t PacerWaitCount(int32_t calibrationCount, float speed) {
  // nearbyint rounds halves to even in the default rounding mode; the product of a 32-bit
  // count and a speed up to 5 needs more than 32 bits.
  const auto product = static_cast<int64_t>(
      std::nearbyint(static_cast<double>(calibrationCount) * static_cast<double>(speed)));
  return product / waitDivisor;
}

void FramePacer(float speed) {
  if (pacerState.calibrationCount == 0) {
    Calibrate();
    return;
  }
  if (speed == 0.0f) return;
  const int64_t count = PacerWaitCount(pacerState.calibrationCount, speed);
  if (count <= 0) return;
  // count is at most INT32_MAX * 5 / 54, so its negative fits the 32-bit counter.
  pacerState.waitCounter = RunPacerLoop(static_cast<int32_t>(-count), false);
}
