// The sparing pacer the player may ask for: the tick-byte read rests now and then, so that the
// game's busy waits leave most of their core to the rest of the machine.
#pragma once

#include <cstdint>

#include "machine/clock.h"

// How the tick reads rest. Only every readsPerRest-th read rests, since a rest on a virtual
// machine costs tens of microseconds of the processor itself: resting on every read would
// either cost more than it saves or leave the pacer too few counted iterations a tick (the
// wait is a whole number of them, so a count of 50 would already be 2 % off).
//
// The rests end on the beats of a steady clock rather than each lasting a fixed while: the
// system wakes a thread late by an amount that changes with the load, and lateness added up
// would make the tick the pacer calibrates on and the waits after it differ. On the beat, a
// late wake-up only shortens the next rest. There are 55 beats to a timer tick, set on the
// game's own clock so that every tick edge falls half a beat from the beats on either side:
// the calibration, from the read after one edge to the read after the next, then counts 55
// rests every time, however late the wake-ups around the edges (with a millisecond beat of
// its own it counted 54 or 56 now and then, and every wait of that run came out 2 % off).
inline constexpr int beatsPerTick = 55;

struct TickRestCadence {
  bool on = false;
  uint32_t readsPerRest = 256;
  double beatNanoseconds = 1e9 / tickHz / beatsPerTick;
  // Further behind the beat than this (a stall, or the pacer unused for a while, as in a
  // menu), the beats start again from now rather than hurry to catch up.
  int64_t catchUpNanoseconds = 4'000'000;
};

struct TickRestState {
  TickRestCadence cadence;
  uint32_t readsSinceRest = 0;  // carried across loops, so calibration and waits share the cadence
  int64_t lastBeat = -1;        // the number of the beat the last rest ended on; -1 before any
};

// True when this tick read is the one that rests. Counts the read.
bool TickReadRests(TickRestState& state);

// When, on the game's clock, the rest taken at gameNowNs is to end (at or before gameNowNs:
// no rest, it is catching up). Records its beat as the last.
int64_t NextBeatNs(TickRestState& state, int64_t gameNowNs);

// The game's tick reads rest (true) or stay the busy loop's (false, the default).
void SetCpuSparing(bool on);

// On the game thread, for every tick read: true when this one is to rest (never while off).
bool CountTickRead();

// Gives the core away until the next beat; gameNowNs is the game's clock, the one the tick
// counts from.
void RestUntilNextBeat(int64_t gameNowNs);
