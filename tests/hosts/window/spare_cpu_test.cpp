// The sparing pacer's cadence: no rest at all when off, and when on the rests spread so
// evenly that any run of reads (a calibration tick, one frame's wait) holds its share of them.
#include "hosts/window/player/spare_cpu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace {

int RestsInReads(TickRestState& state, int reads) {
  int rests = 0;
  for (int i = 0; i < reads; ++i) rests += TickReadRests(state) ? 1 : 0;
  return rests;
}

TEST(SpareCpuTest, OffNeverRests) {
  TickRestState state;
  EXPECT_EQ(RestsInReads(state, 100'000), 0);
}

TEST(SpareCpuTest, AnyRunOfReadsHoldsItsShareOfRests) {
  // The counter carries on from one loop to the next: a wait that starts just after a
  // calibration, or in the middle of the cadence, still rests once per readsPerRest reads.
  struct Case {
    int readsBefore;  // where the run starts in the cadence
    int reads;        // the run's length
  };
  constexpr int n = static_cast<int>(TickRestCadence{}.readsPerRest);
  const Case cases[] = {
      {0, n},     {0, n - 1},     {n - 1, 1}, {n - 1, 2},        {50, 1000},
      {1, 2 * n}, {300, 100 * n}, {0, 4083},  {4083, 3 * n + 5},
  };

  for (const Case& c : cases) {
    TickRestState state;
    state.cadence.on = true;
    RestsInReads(state, c.readsBefore);
    const int rests = RestsInReads(state, c.reads);
    EXPECT_GE(rests, c.reads / n) << c.readsBefore << " + " << c.reads;
    EXPECT_LE(rests, (c.reads + n - 1) / n) << c.readsBefore << " + " << c.reads;
  }
}

TEST(SpareCpuTest, TheBeatFollowsTheClockAndStartsAfreshWhenFarBehind) {
  struct Case {
    const char* what;
    int64_t lastBeat;
    int64_t nowNs;
    int64_t beatNs;
  };
  // A beat of 1 ms, beat b at b + 0.5 ms, and a catch-up of 4 ms, for round numbers.
  const Case cases[] = {
      {"the first rest", -1, 5'000'000, 5'500'000},
      {"on time", 10, 10'700'000, 11'500'000},
      {"woken late: no rest, catching up", 10, 12'000'000, 11'500'000},
      {"just within the catch-up", 10, 15'500'000, 11'500'000},
      {"after a stall", 10, 15'600'000, 16'500'000},
  };
  for (const Case& c : cases) {
    TickRestState state;
    state.cadence.beatNanoseconds = 1e6;
    state.cadence.catchUpNanoseconds = 4'000'000;
    state.lastBeat = c.lastBeat;
    EXPECT_EQ(NextBeatNs(state, c.nowNs), c.beatNs) << c.what;
  }
}

TEST(SpareCpuTest, LateWakeUpsDoNotAddUp) {
  // Woken up to 0.9 ms late at random, as a busy machine does, with the reads between rests
  // taking 20 us: over 1,000 rests the time a rest stands for is still the beat's, so a
  // calibrated tick and the waits after it see the same rests.
  TickRestState state;
  state.cadence.on = true;
  std::mt19937 random(7);
  std::uniform_int_distribution<int64_t> lateNs(0, 900'000);
  int64_t nowNs = 1'000'000'000;
  const int64_t startNs = nowNs;
  constexpr int rests = 1000;
  for (int i = 0; i < rests; ++i) {
    const int64_t beatNs = NextBeatNs(state, nowNs);
    if (beatNs > nowNs) nowNs = beatNs + lateNs(random);
    nowNs += 20'000;
  }
  const double perRestNs = static_cast<double>(nowNs - startNs) / rests;
  EXPECT_NEAR(perRestNs, state.cadence.beatNanoseconds, 2'000.0);
}

TEST(SpareCpuTest, EveryTickEdgeFallsHalfABeatFromTheBeats) {
  // Wherever the calibration starts, the edges that open and close its tick sit half a beat
  // from the nearest rest's end, so a wake-up late by less than that never moves one.
  TickRestState state;
  const double tickNs = 1e9 / tickHz;
  for (const int64_t tick : {int64_t{1}, int64_t{2}, int64_t{777}, int64_t{1'000'000}}) {
    const auto edgeNs = static_cast<int64_t>(std::llround(static_cast<double>(tick) * tickNs));
    state.lastBeat = -1;
    const int64_t after = NextBeatNs(state, edgeNs) - edgeNs;
    EXPECT_NEAR(static_cast<double>(after), state.cadence.beatNanoseconds / 2, 1'000.0) << tick;
  }
}

}  // namespace
