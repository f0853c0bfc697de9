// The sparing pacer: a rest to the next beat of a steady clock on every so many tick reads,
// counted by the pacer's calibration exactly as by its waits, so that the waits keep their
// length.
#include "hosts/window/player/spare_cpu.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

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

int64_t NextBeatNs(TickRestState& state, int64_t nowNs) {
  int64_t beat = state.lastBeatNs + state.cadence.restNanoseconds;
  if (state.lastBeatNs == 0 || beat < nowNs - state.cadence.catchUpNanoseconds) {
    beat = nowNs + state.cadence.restNanoseconds;
  }
  state.lastBeatNs = beat;
  return beat;
}

void SetCpuSparing(bool on) {
  tickRests.cadence.on = on;
  tickRests.readsSinceRest = 0;
  tickRests.lastBeatNs = 0;
}

void RestOnTickRead() {
  if (!TickReadRests(tickRests)) return;
  // The kernel may otherwise let a rest run 50 us long to gather wake-ups, by a different
  // amount each time; asked once, for the game thread, the only one that reads the tick.
  static const bool exactTimers = prctl(PR_SET_TIMERSLACK, 1UL) == 0;
  (void)exactTimers;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t beatNs = NextBeatNs(tickRests, now.tv_sec * nanosecondsPerSecond + now.tv_nsec);
  const timespec beat{static_cast<time_t>(beatNs / nanosecondsPerSecond),
                      static_cast<long>(beatNs % nanosecondsPerSecond)};
  // Until the beat, whatever signal wakes the thread before it.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &beat, nullptr) == EINTR) {
  }
}
