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
  const Case cases[] = {
      {0, 128},      {0, 127},   {127, 1},
      {127, 2},      {50, 1000}, {1, 256},
      {300, 12'800}, {0, 4083},  {4083, 128 * 3 + 5},
  };
  for (const Case& c : cases) {
    TickRestState state;
    state.cadence.on = true;
    RestsInReads(state, c.readsBefore);
    const int rests = RestsInReads(state, c.reads);
    const int perRest = static_cast<int>(state.cadence.readsPerRest);
    EXPECT_GE(rests, c.reads / perRest) << c.readsBefore << " + " << c.reads;
    EXPECT_LE(rests, (c.reads + perRest - 1) / perRest) << c.readsBefore << " + " << c.reads;
  }
}

}  // namespace
