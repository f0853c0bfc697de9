// The frame pacer: the wait count arithmetic, calibration, and the length of a wait in the
// headless host's virtual time.
#include "match/pacer.h"

#include <cstdint>

#include "machine/clock.h"
#include "support/match_fixture.h"

namespace {

TEST(PacerWaitCount, RoundsTheProductThenDividesBy54) {
  struct Case {
    int32_t calibrationCount;
    float speed;
    int64_t count;
  };
  const Case cases[] = {
      {270, 2.0f, 10},
      {53, 1.0f, 0},                  // below 53.5: no wait
      {107, 0.5f, 1},                 // 53.5 rounds to 54
      {109, 0.5f, 1},                 // 54.5 rounds to the even 54
      {54925, 2.0f, 2034},            // the headless host's calibration
      {2147483647, 5.0f, 198841078},  // the product passes 32 bits
      {1000, 0.0f, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PacerWaitCount(c.calibrationCount, c.speed), c.count)
        << c.calibrationCount << " x " << c.speed;
  }
}

class PacerTest : public ::testing::Test {
 protected:
  void SetUp() override { BeginMachine(); }
};

TEST_F(PacerTest, FirstCallCalibratesOverOneTickAndAddsNoWait) {
  const double tickNs = 1e9 / tickHz;
  for (float speed : {0.0f, 5.0f}) {
    BeginMachine();
    ASSERT_EQ(pacerState.calibrationCount, 0);
    FramePacer(speed);
    // One tick read of 1000 ns per iteration: about 54,925 in a tick.
    EXPECT_NEAR(pacerState.calibrationCount, tickNs / 1000.0, 2.0);
    EXPECT_EQ(pacerState.tickSnapshot, 256.0f);
    EXPECT_GT(static_cast<double>(ReplayNowNanoseconds()), tickNs);
    EXPECT_LT(static_cast<double>(ReplayNowNanoseconds()), 2 * tickNs + 10'000);
  }
}

TEST_F(PacerTest, CalibratedWaitAtSpeedTwoLastsAboutTwoMilliseconds) {
  FramePacer(2.0f);
  const int64_t before = ReplayNowNanoseconds();
  FramePacer(2.0f);
  const int64_t waitedNs = ReplayNowNanoseconds() - before;
  // count iterations; the last one stops on its counter before reading the tick.
  EXPECT_EQ(waitedNs, (PacerWaitCount(pacerState.calibrationCount, 2.0f) - 1) * 1000);
  EXPECT_NEAR(static_cast<double>(waitedNs), 2.03e6, 0.02e6);
  EXPECT_EQ(pacerState.waitCounter, 0);
}

TEST_F(PacerTest, NoWaitLeavesTheClockAlone) {
  struct Case {
    int32_t calibrationCount;
    float speed;
  };
  for (const Case& c : {Case{54925, 0.0f}, Case{26, 2.0f}}) {
    pacerState.calibrationCount = c.calibrationCount;
    pacerState.tickSnapshot = 256.0f;
    const int64_t before = ReplayNowNanoseconds();
    FramePacer(c.speed);
    EXPECT_EQ(ReplayNowNanoseconds(), before) << c.calibrationCount << " x " << c.speed;
  }
}

}  // namespace
