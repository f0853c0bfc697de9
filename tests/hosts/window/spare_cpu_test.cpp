// The sparing pacer's cadence: no rest at all when off, and when on the rests spread so
// evenly that any run of reads (a calibration tick, one frame's wait) holds its share of them.
#include "hosts/window/player/spare_cpu.h"

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
