// The window's map from host time to the sound device's frames, fed with simulated
// callbacks: jittery, now and then late, from a device whose clock runs fast or slow.
#include "platform/fm_sample_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr int sampleRate = 44100;
constexpr double tenthMsFrames = sampleRate * 1e-4;  // 4.41 frames

struct DeviceCase {
  const char* name;
  int bufferFrames;
  double driftPpm;  // how much faster the device's clock runs than the host's
  double jitterMs;  // callbacks arrive up to this much either side of their time
  int hiccupEvery;  // every so many callbacks one comes 8 ms late (0: never)
};

void PrintTo(const DeviceCase& c, std::ostream* os) {
  *os << c.name << ": " << c.bufferFrames << "-frame buffers, drift " << c.driftPpm
      << " ppm, jitter " << c.jitterMs << " ms, "
      << (c.hiccupEvery > 0 ? "a hiccup every " + std::to_string(c.hiccupEvery) : "no hiccups");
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
  for (int64_t frame = 0;; frame += device.bufferFrames) {
    const double idealNs = frame / deviceFramesPerNs;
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
    const double residual = FmSampleClockFrameAt(clock, startNs + static_cast<int64_t>(writeNs)) -
                            writeNs * deviceFramesPerNs;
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
}

INSTANTIATE_TEST_SUITE_P(Devices, SampleClock,
                         testing::Values(DeviceCase{"Steady512", 512, 0.0, 0.0, 0},
                                         DeviceCase{"Fast512", 512, 300.0, 1.0, 0},
                                         DeviceCase{"Slow512", 512, -300.0, 1.0, 0},
                                         DeviceCase{"Hiccups512", 512, 100.0, 0.5, 97},
                                         DeviceCase{"Small256", 256, -150.0, 1.0, 0},
                                         DeviceCase{"Medium1024", 1024, 200.0, 1.0, 0},
                                         DeviceCase{"Large2048", 2048, 200.0, 1.0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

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
