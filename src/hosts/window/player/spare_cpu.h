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
// The rests end on the beats of a steady clock, one every restNanoseconds, rather than each
// lasting that long: the system wakes a thread late by an amount that changes with the load,
// and lateness added up would make the tick the pacer calibrates on and the waits after it
// differ. On the beat, a late wake-up only shortens the next rest. The beat is a 55th of the
// timer's tick: the calibration starts on the beat that follows a tick's edge and ends on the
// one after the next edge, so it always counts 55 rests (with a millisecond beat, 54 now and
// then, which made every wait of the run 2 % short).
inline constexpr int beatsPerTick = 55;

struct TickRestCadence {
  bool on = false;
  uint32_t readsPerRest = 256;
  int64_t restNanoseconds = static_cast<int64_t>(1e9 / tickHz / beatsPerTick + 0.5);
  // Further behind the beat than this (a stall, or the pacer unused for a while, as in a
  // menu), the beat starts again from now rather than hurry to catch up.
  int64_t catchUpNanoseconds = 4'000'000;
};

struct TickRestState {
  TickRestCadence cadence;
  uint32_t readsSinceRest = 0;  // carried across loops, so calibration and waits share the cadence
  int64_t lastBeatNs = 0;       // when the last rest was to end; 0 before the first
};

// True when this tick read is the one that rests. Counts the read.
bool TickReadRests(TickRestState& state);

// When the rest taken at nowNs is to end (at or before nowNs: no rest, it is catching up).
// Records it as the last beat.
int64_t NextBeatNs(TickRestState& state, int64_t nowNs);

// The game's tick reads rest (true) or stay the busy loop's (false, the default).
void SetCpuSparing(bool on);

// Called on the game thread for every tick read: gives the core away when the cadence says so.
void RestOnTickRead();
