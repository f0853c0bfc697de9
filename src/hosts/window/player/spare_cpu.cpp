// The sparing pacer: a rest to the next beat of a steady clock on every so many tick reads,
// counted by the pacer's calibration exactly as by its waits, so that the waits keep their
// length.
#include "hosts/window/player/spare_cpu.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <cmath>

namespace {

constexpr int64_t nanosecondsPerSecond = 1'000'000'000;

TickRestState tickRests;

}  // namespace

bool TickReadRests(TickRestState& state) {
  if (!state.cadence.on) return false;
  if (++state.readsSinceRest < state.cadence.readsPerRest) return false;
  state.readsSinceRest = 0;
  return true;
}

int64_t NextBeatNs(TickRestState& state, int64_t gameNowNs) {
  const double beatNs = state.cadence.beatNanoseconds;
  // Beat b falls at (b + 1/2) beats of the game's clock, halfway between the tick's edges,
  // which fall on whole beats.
  const auto beatTime = [beatNs](int64_t beat) {
    return static_cast<int64_t>(std::llround((static_cast<double>(beat) + 0.5) * beatNs));
  };
  int64_t beat = state.lastBeat + 1;
  if (state.lastBeat < 0 || beatTime(beat) < gameNowNs - state.cadence.catchUpNanoseconds) {
    beat = static_cast<int64_t>(std::floor(static_cast<double>(gameNowNs) / beatNs - 0.5)) + 1;
  }
  state.lastBeat = beat;
  return beatTime(beat);
}

void SetCpuSparing(bool on) {
  tickRests.cadence.on = on;
  tickRests.readsSinceRest = 0;
  tickRests.lastBeat = -1;
}

bool CountTickRead() {
  return TickReadRests(tickRests);
}

void RestUntilNextBeat(int64_t gameNowNs) {
  // The kernel may otherwise let a rest run 50 us long to gather wake-ups, by a different
  // amount each time; asked once, for the game thread, the only one that reads the tick.
  static const bool exactTimers = prctl(PR_SET_TIMERSLACK, 1UL) == 0;
  (void)exactTimers;
  const int64_t restNs = NextBeatNs(tickRests, gameNowNs) - gameNowNs;
  if (restNs <= 0) return;
  // The game's clock stands still only while paused, never during a rest, so the beat is as
  // far ahead on the system's steady clock.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t endNs = now.tv_sec * nanosecondsPerSecond + now.tv_nsec + restNs;
  const timespec end{static_cast<time_t>(endNs / nanosecondsPerSecond),
                     static_cast<long>(endNs % nanosecondsPerSecond)};
  // Until the beat, whatever signal wakes the thread before it.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {
  }
}
