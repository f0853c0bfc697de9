// The window's map from host time to the sound device's frames, fed with simulated
// callbacks: jittery, now and then late, from a device whose clock runs fast or slow, or
// from a driver with no clock but its own sleeps (SDL's disk driver).
#include "fm/sample_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int sampleRate = 44100;
constexpr double tenthMsFrames = sampleRate * 1e-4;  // 4.41 frames

struct DeviceCase {
  const char* name;
  int bufferFrames;
  double driftPpm;             // how much faster the device's clock runs than the host's
  double jitterMs;             // callbacks arrive up to this much either side of their time
  int hiccupEvery;             // every so many callbacks one comes 8 ms late (0: never)
  double stepAtSeconds = 0.0;  // from then on (0: never) the device plays stepMs later,
  double stepMs = 0.0;         // as after an underrun
};

void PrintTo(const DeviceCase& c, std::ostream* os) {
  *os << c.name << ": " << c.bufferFrames << "-frame buffers, drift " << c.driftPpm
      << " ppm, jitter " << c.jitterMs << " ms, "
      << (c.hiccupEvery > 0 ? "a hiccup every " + std::to_string(c.hiccupEvery) : "no hiccups")
      << (c.stepAtSeconds > 0.0 ? ", " + std::to_string(c.stepMs) + " ms later from " +
                                      std::to_string(c.stepAtSeconds) + " s"
                                : "");
}

// Deterministic white noise in [-1, 1) (splitmix64).
struct Noise {
  uint64_t state = 0x2545F4914F6CDD1DULL;
  double Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) / static_cast<double>(1ULL << 52) - 1.0;
  }
};

struct Residuals {
  double low = 1e300;
  double high = -1e300;
  double firstMinuteMean = 0.0;
  double lastMinuteMean = 0.0;
  double worstJustAfterStep = 0.0;  // farthest from 0, from the second callback after it
};

// Runs the device for the given time; after settleSeconds, records how far the estimate is
// from the frame the device was truly at, measured at times between the callbacks.
Residuals Simulate(const DeviceCase& device, double seconds, double settleSeconds) {
  FmSampleClock clock;
  StartFmSampleClock(clock, sampleRate, device.bufferFrames);
  Noise noise;
  const double deviceFramesPerNs = sampleRate * (1.0 + device.driftPpm * 1e-6) / 1e9;
  const int64_t startNs = 5'000'000'000;  // host time when the stream starts
  Residuals r;
  double firstSum = 0.0, lastSum = 0.0;
  int firstCount = 0, lastCount = 0;
  const double stepNs = device.stepMs * 1e6;
  int callbacksAfterStep = 0;
  for (int64_t frame = 0;; frame += device.bufferFrames) {
    double idealNs = frame / deviceFramesPerNs;
    const bool stepped = device.stepAtSeconds > 0.0 && idealNs > device.stepAtSeconds * 1e9;
    if (stepped) {
      idealNs += stepNs;
      ++callbacksAfterStep;
    }
    if (idealNs > seconds * 1e9) break;
    double lateNs = device.jitterMs * 1e6 * noise.Next();
    const int64_t callback = frame / device.bufferFrames;
    if (device.hiccupEvery > 0 && callback % device.hiccupEvery == device.hiccupEvery - 1) {
      lateNs += 8e6;
    }
    ObserveFmSampleClock(clock, startNs + static_cast<int64_t>(idealNs + lateNs), frame);

    // A write made somewhere inside this callback's period.
    const double writeNs =
        idealNs + (0.5 + 0.5 * noise.Next()) * device.bufferFrames / deviceFramesPerNs;
    if (writeNs < settleSeconds * 1e9) continue;
    // The minutes after a step, while the loop narrows again, count only in the worst.
    const bool resettling = stepped && writeNs < (device.stepAtSeconds + 120.0) * 1e9;
    const double residual = FmSampleClockFrameAt(clock, startNs + static_cast<int64_t>(writeNs)) -
                            (writeNs - (stepped ? stepNs : 0.0)) * deviceFramesPerNs;
    if (callbacksAfterStep >= 2 && callbacksAfterStep < 200) {
      r.worstJustAfterStep = std::max(r.worstJustAfterStep, std::fabs(residual));
    }
    if (resettling) continue;
    r.low = std::min(r.low, residual);
    r.high = std::max(r.high, residual);
    if (writeNs < (settleSeconds + 60.0) * 1e9) {
      firstSum += residual;
      ++firstCount;
    }
    if (writeNs > (seconds - 60.0) * 1e9) {
      lastSum += residual;
      ++lastCount;
    }
  }
  r.firstMinuteMean = firstSum / std::max(firstCount, 1);
  r.lastMinuteMean = lastSum / std::max(lastCount, 1);
  return r;
}

class SampleClock : public testing::TestWithParam<DeviceCase> {};

TEST_P(SampleClock, OnsetsStayWithinATenthOfAMillisecondForAnHour) {
  const Residuals r = Simulate(GetParam(), 3600.0, 60.0);
  // Every write lands at the same distance from its time, give or take 0.1 ms...
  EXPECT_LE(r.high - r.low, tenthMsFrames) << "from " << r.low << " to " << r.high << " frames";
  // ...and the last minute of the hour has the latency of the first.
  EXPECT_NEAR(r.lastMinuteMean, r.firstMinuteMean, tenthMsFrames);
  // After a step the estimate is with the device again from the second callback on,
  // within the callbacks' own scatter.
  if (GetParam().stepAtSeconds > 0.0) {
    EXPECT_LE(r.worstJustAfterStep, GetParam().jitterMs * 1e-3 * sampleRate);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SampleClock,
    testing::Values(
        DeviceCase{"Steady512", 512, 0.0, 0.0, 0}, DeviceCase{"Fast512", 512, 300.0, 1.0, 0},
        DeviceCase{"Slow512", 512, -300.0, 1.0, 0}, DeviceCase{"Hiccups512", 512, 100.0, 0.5, 97},
        DeviceCase{"Small256", 256, -150.0, 1.0, 0}, DeviceCase{"Medium1024", 1024, 200.0, 1.0, 0},
        DeviceCase{"Large2048", 2048, 200.0, 1.0, 0},
        // SDL's disk driver, as it is timed against the wall
        // clock (its own jitter is in the other table).
        DeviceCase{"Fast6Percent512", 512, 60000.0, 1.0, 0},
        DeviceCase{"Slow6Percent512", 512, -60000.0, 1.0, 0},
        DeviceCase{"Fast6PercentHiccups1024", 1024, 60000.0, 0.5, 97},
        // An underrun: the device plays 20 ms later from
        // ten minutes on.
        DeviceCase{"Underrun512", 512, 300.0, 1.0, 0, 600.0, 20.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A driver with no clock of its own: it sleeps a whole number of milliseconds for each
// buffer, and each sleep runs a little long, by a random amount, now and then by a lot.
struct SleepingDriverCase {
  const char* name;
  double sleepMs;
  double overSleepMinMs;
  double overSleepMaxMs;
  int longSleepEvery;  // every so many sleeps one runs 5 ms long (0: never)
};

void PrintTo(const SleepingDriverCase& driver, std::ostream* os) {
  *os << driver.name;
}

class SleepingDriver : public testing::TestWithParam<SleepingDriverCase> {};

// As the window's sound uses the clock: at each callback, after telling the clock its time,
// the writes made since the last one are placed at the frame of their time plus a lead of
// one buffer and 2 ms; the driver takes the buffer rendered then at once. A write is late
// when its frame lies before that buffer; its latency runs from its time to the callback
// whose buffer holds its frame.
TEST_P(SleepingDriver, NoWriteIsLateAndTheLatencyStaysFlatForAnHour) {
  const SleepingDriverCase& driver = GetParam();
  constexpr int bufferFrames = 512;
  const int64_t leadFrames = bufferFrames + sampleRate * 2 / 1000;
  FmSampleClock clock;
  StartFmSampleClock(clock, sampleRate, bufferFrames);
  Noise noise;
  const auto sleepNs = [&](int64_t callback) {
    double ms = driver.sleepMs + driver.overSleepMinMs +
                (driver.overSleepMaxMs - driver.overSleepMinMs) * (0.5 + 0.5 * noise.Next());
    if (driver.longSleepEvery > 0 && callback % driver.longSleepEvery == 0) ms += 5.0;
    return ms * 1e6;
  };
  const double startNs = 5e9, hourNs = 3600e9, settleNs = 60e9;
  struct Waiting {
    double writeNs;
    int64_t frame;
  };
  std::vector<Waiting> waiting;  // placed, not yet in a rendered buffer
  int64_t late = 0, writes = 0;
  double worstLatencyNs = 0.0, firstMinuteSum = 0.0, lastMinuteSum = 0.0;
  int64_t firstMinuteCount = 0, lastMinuteCount = 0;
  double callbackNs = startNs;
  double previousNs = callbackNs;
  for (int64_t callback = 0; callbackNs < startNs + hourNs; ++callback) {
    const int64_t firstFrame = callback * bufferFrames;
    ObserveFmSampleClock(clock, static_cast<int64_t>(callbackNs), firstFrame);
    if (callback > 0) {
      // Two writes made since the last callback.
      for (int w = 0; w < 2; ++w) {
        const double writeNs = previousNs + (0.5 + 0.5 * noise.Next()) * (callbackNs - previousNs);
        const int64_t frame =
            std::llround(FmSampleClockFrameAt(clock, static_cast<int64_t>(writeNs))) + leadFrames;
        if (writeNs - startNs < settleNs) continue;
        ++writes;
        if (frame < firstFrame) ++late;
        waiting.push_back({writeNs, std::max(frame, firstFrame)});
      }
    }
    // The writes this buffer holds are heard now.
    std::erase_if(waiting, [&](const Waiting& w) {
      if (w.frame >= firstFrame + bufferFrames) return false;
      const double latencyNs = callbackNs - w.writeNs;
      worstLatencyNs = std::max(worstLatencyNs, latencyNs);
      if (w.writeNs - startNs < settleNs + 60e9) {
        firstMinuteSum += latencyNs;
        ++firstMinuteCount;
      }
      if (w.writeNs - startNs > hourNs - 60e9) {
        lastMinuteSum += latencyNs;
        ++lastMinuteCount;
      }
      return true;
    });
    previousNs = callbackNs;
    callbackNs += sleepNs(callback);
  }
  ASSERT_GT(writes, 500'000);
  // Every write on its own frame, none pushed to the start of a later buffer...
  EXPECT_EQ(late, 0) << "of " << writes << " writes";
  // ...heard within 30 ms of being made...
  EXPECT_LT(worstLatencyNs, 30e6);
  // ...and as soon at the end of the hour as at its start.
  EXPECT_NEAR(lastMinuteSum / lastMinuteCount, firstMinuteSum / firstMinuteCount, 1e6);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, SleepingDriver,
    testing::Values(
        // SDL's disk driver with 512-frame buffers: 11 ms sleeps, 3 to 4 % fast...
        SleepingDriverCase{"DiskDefault", 11.0, 0.05, 0.35, 0},
        // ...with SDL_DISKAUDIODELAY=12: 6 % slow...
        SleepingDriverCase{"DiskSlowed", 12.0, 0.14, 0.54, 0},
        // ...and on a busy machine, whose sleeps run longer and less alike.
        SleepingDriverCase{"DiskBusyMachine", 11.0, 0.05, 1.5, 300}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SampleClockPace, ADeviceThatChangesItsPaceWhileTheLineIsFittedIsFollowed) {
  // SDL's disk driver runs 3.7 % fast while the game starts, then 0.8 % once the game's
  // busy loop shares the machine; its callbacks come evenly, a few microseconds apart.
  FmSampleClock clock;
  StartFmSampleClock(clock, sampleRate, 512);
  Noise noise;
  const double fastFramesPerNs = sampleRate * 1.037 / 1e9,
               slowFramesPerNs = sampleRate * 1.008 / 1e9;
  const double changeNs = 2.5e9;
  const double changeFrame = changeNs * fastFramesPerNs;
  double worstFrames = 0.0;
  for (int64_t frame = 0; frame < sampleRate * 30; frame += 512) {
    const double idealNs = frame < changeFrame ? frame / fastFramesPerNs
                                               : changeNs + (frame - changeFrame) / slowFramesPerNs;
    const double callbackNs = 1e9 + idealNs + 30'000.0 * noise.Next();
    ObserveFmSampleClock(clock, static_cast<int64_t>(callbackNs), frame);
    // From the third callback after the change.
    if (frame < changeFrame + 3 * 512) continue;
    // Half-way to the next callback, where the device then is.
    const double halfNs = 256 / slowFramesPerNs;
    const double off =
        FmSampleClockFrameAt(clock, static_cast<int64_t>(1e9 + idealNs + halfNs)) - (frame + 256);
    worstFrames = std::max(worstFrames, std::fabs(off));
  }
  // Never off the device by the 2 ms the window's lead leaves beyond a buffer (so no write
  // misses its frame), where a line through the first callbacks would lie ever further off
  // until the driver's wandering showed.
  EXPECT_LE(worstFrames, sampleRate * 2e-3);
}

TEST(SampleClockStall, AStoppedDeviceIsPickedUpAfresh) {
  FmSampleClock clock;
  StartFmSampleClock(clock, sampleRate, 512);
  const double framesPerNs = sampleRate / 1e9;
  int64_t frame = 0;
  for (; frame < sampleRate * 10; frame += 512) {
    ObserveFmSampleClock(clock, static_cast<int64_t>(frame / framesPerNs), frame);
  }
  // The device stops for two seconds, then goes on from where it was.
  const int64_t pauseNs = 2'000'000'000;
  const int64_t resumeNs = static_cast<int64_t>(frame / framesPerNs) + pauseNs;
  ObserveFmSampleClock(clock, resumeNs, frame);
  EXPECT_NEAR(FmSampleClockFrameAt(clock, resumeNs), static_cast<double>(frame), 1.0);
  EXPECT_NEAR(FmSampleClockFrameAt(clock, resumeNs + 100'000'000), frame + 4410.0, 1.0);
}

}  // namespace
