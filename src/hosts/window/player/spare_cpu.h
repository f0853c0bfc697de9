// The sparing pacer the player may ask for: the tick-byte read rests now and then, so that the
// game's busy waits leave most of their core to the rest of the machine.
#pragma once

#include <cstdint>

// How the tick reads rest. Only every readsPerRest-th read rests, since a rest on a virtual
// machine costs tens of microseconds of the processor itself: resting on every read would
// either cost more than it saves or leave the pacer too few counted iterations a tick (the
// wait is a whole number of them, so a count of 50 would already be 2 % off). A rest of a
// millisecond keeps the wake-up's own delay, which drifts by some microseconds with the
// machine's load, within 1 % of it, and a frame within a millisecond of its length.
struct TickRestCadence {
  bool on = false;
  uint32_t readsPerRest = 256;
  int64_t restNanoseconds = 1'000'000;
};

struct TickRestState {
  TickRestCadence cadence;
  uint32_t readsSinceRest = 0;  // carried across loops, so calibration and waits share the cadence
};

// True when this tick read is the one that rests. Counts the read.
bool TickReadRests(TickRestState& state);

// The game's tick reads rest (true) or stay the busy loop's (false, the default).
void SetCpuSparing(bool on);

// Called on the game thread for every tick read: gives the core away when the cadence says so.
void RestOnTickRead();
