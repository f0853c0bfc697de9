// The sparing pacer: a fixed rest on every so many tick reads, counted by the pacer's
// calibration exactly as by its waits, so that the waits keep their length.
#include "hosts/window/player/spare_cpu.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

namespace {

TickRestState tickRests;

}  // namespace

bool TickReadRests(TickRestState& state) {
  if (!state.cadence.on) return false;
  if (++state.readsSinceRest < state.cadence.readsPerRest) return false;
  state.readsSinceRest = 0;
  return true;
}

void SetCpuSparing(bool on) {
  tickRests.cadence.on = on;
  tickRests.readsSinceRest = 0;
}

void RestOnTickRead() {
  if (!TickReadRests(tickRests)) return;
  // The kernel may otherwise let a rest run 50 us long to gather wake-ups, by a different
  // amount each time; asked once, for the game thread, the only one that reads the tick.
  static const bool exactTimers = prctl(PR_SET_TIMERSLACK, 1UL) == 0;
  (void)exactTimers;
  // A signal that interrupts the rest does not shorten it: every rest must cost the same.
  timespec left{0, static_cast<long>(tickRests.cadence.restNanoseconds)};
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
  }
}
