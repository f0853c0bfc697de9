// A second-order delay-locked loop from callback times to stream frames. The first order
// follows the phase, the second the rate, so a device clock a little fast or slow against
// the host's leaves no growing lag, and the callbacks' jitter is smoothed away.
#include "platform/fm_sample_clock.h"

#include <cmath>
#include <numbers>

void StartFmSampleClock(FmSampleClock& clock, int sampleRate, int framesPerCallback,
                        double bandwidthHz) {
  clock = FmSampleClock{};
  clock.nominalFramesPerNs = sampleRate / 1e9;
  clock.framesPerNs = clock.nominalFramesPerNs;
  clock.nominalCallbackNs = framesPerCallback / clock.nominalFramesPerNs;
  const double omega = 2.0 * std::numbers::pi * bandwidthHz * clock.nominalCallbackNs / 1e9;
  clock.loopPhaseGain = std::numbers::sqrt2 * omega;
  clock.loopRateGain = omega * omega;
  // A quarter of a second off: the device stopped or the machine slept.
  clock.resetFrames = sampleRate / 4.0;
}

double FmSampleClockFrameAt(const FmSampleClock& clock, int64_t hostNs) {
  return clock.referenceFrame + static_cast<double>(hostNs - clock.referenceNs) * clock.framesPerNs;
}

void ObserveFmSampleClock(FmSampleClock& clock, int64_t hostNs, int64_t streamFrame) {
  const double predicted = FmSampleClockFrameAt(clock, hostNs);
  const double error = static_cast<double>(streamFrame) - predicted;
  if (!clock.started || std::fabs(error) > clock.resetFrames) {
    clock.started = true;
    clock.referenceFrame = static_cast<double>(streamFrame);
    clock.referenceNs = hostNs;
    clock.framesPerNs = clock.nominalFramesPerNs;
    return;
  }
  clock.referenceFrame = predicted + clock.loopPhaseGain * error;
  clock.referenceNs = hostNs;
  clock.framesPerNs += clock.loopRateGain * error / clock.nominalCallbackNs;
  // The rate can only be near the nominal one; a wild estimate would come from a stall.
  const double limit = clock.nominalFramesPerNs * 0.01;
  if (std::fabs(clock.framesPerNs - clock.nominalFramesPerNs) > limit) {
    clock.framesPerNs = clock.nominalFramesPerNs +
                        std::copysign(limit, clock.framesPerNs - clock.nominalFramesPerNs);
  }
}
