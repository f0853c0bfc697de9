// The clocks on the replay host's virtual time: seconds since midnight that carry on past
// midnight, the timer tick byte and its wrap, and the one random sequence seeded by the clock.
#include "machine/clock.h"

#include <gtest/gtest.h>

#include "hosts/replay/replay_host.h"
#include "support/headless.h"

namespace {

// Reading a clock costs no virtual time here, so every reading is of exactly the time set.
void BeginAt(double startSecondsSinceMidnight) {
  ReplayOptions options;
  options.costs = ReplayCosts{0, 0, 0, 0};
  options.startSecondsSinceMidnight = startSecondsSinceMidnight;
  ReplayBeginProgram(FailOnStarvedKeyWait, options);
}

TEST(Clock, SecondsSinceMidnightInWholeHundredthsCarryOnPastMidnight) {
  struct Case {
    double start;
    int64_t elapsedNs;
    int64_t hundredths;  // what ClockSeconds shows, in hundredths of a second
  };
  const Case cases[] = {
      {43200.0, 0, 4320000},
      {43200.0, 1'234'567'890, 4320123},  // only hundredths already passed
      {0.0, 9'999'999, 0},
      {0.0, 10'000'000, 1},
      {86399.5, 750'000'000, 8640025},  // a hold across midnight keeps counting up
      {86399.99, 2 * 86'400'000'000'000, 25919999},
  };
  for (const Case& c : cases) {
    BeginAt(c.start);
    ReplayAdvanceNanoseconds(c.elapsedNs);
    EXPECT_EQ(ClockSeconds(), static_cast<float>(static_cast<double>(c.hundredths) / 100.0))
        << c.start << " + " << c.elapsedNs << " ns";
  }
}

TEST(Clock, SecondsNeverRunBackAcrossMidnight) {
  BeginAt(86399.0);
  float previous = ClockSeconds();
  for (int step = 0; step < 300; ++step) {
    ReplayAdvanceNanoseconds(10'000'000);
    const float now = ClockSeconds();
    ASSERT_GE(now, previous) << "step " << step;
    previous = now;
  }
  EXPECT_FLOAT_EQ(previous, 86402.0f);
}

TEST(Clock, TickByteAdvances1193182Over65536TimesASecondAndWraps) {
  struct Case {
    int64_t elapsedNs;
    int tickByte;
  };
  // One tick lasts 54,925,401.15 ns; tick 256 begins at 14,060,902,695.48 ns.
  const Case cases[] = {
      {0, 0},
      {54'925'401, 0},
      {54'925'402, 1},
      {14'060'902'695, 255},
      {14'060'902'696, 0},
      {86'400'000'000'000, 1573042 % 256},  // a day of play, without drift
  };
  for (const Case& c : cases) {
    BeginAt(43200.0);
    ReplayAdvanceNanoseconds(c.elapsedNs);
    EXPECT_EQ(ReadTickByte(), c.tickByte) << c.elapsedNs << " ns";
  }
}

TEST(Clock, RandomUnitStaysInTheUnitIntervalAndEachSeedRepeatsItsSequence) {
  SeedRandom(1234.56f);
  std::vector<float> first;
  double sum = 0.0;
  for (int i = 0; i < 100000; ++i) {
    const float r = RandomUnit();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    sum += r;
    if (i < 8) first.push_back(r);
  }
  EXPECT_NEAR(sum / 100000.0, 0.5, 0.01);
  SeedRandom(1234.56f);
  for (float r : first) EXPECT_EQ(RandomUnit(), r);
  SeedRandom(1234.57f);
  EXPECT_NE(RandomUnit(), first[0]);
}

// The start-up seeds the one sequence from the clock: the same time of day gives the same
// serves and computer moves, another time of day others.
TEST(Clock, StartUpSeedsTheRandomNumbersFromTheTimeOfDay) {
  ScratchFolder folder;
  folder.WriteBlockFont();
  auto firstDrawAfterStartUp = [](double start) {
    BeginAt(start);
    EXPECT_EQ(StartUp(), Transfer::EnterMainMenu);
    return RandomUnit();
  };
  const float atNoon = firstDrawAfterStartUp(43200.0);
  EXPECT_EQ(firstDrawAfterStartUp(43200.0), atNoon);
  EXPECT_NE(firstDrawAfterStartUp(43200.01), atNoon);
  SeedRandom(43200.0f);
  EXPECT_EQ(RandomUnit(), atNoon);
}

}  // namespace
