// A second-order delay-locked loop from callback times to stream frames. The first order
// follows the phase, the second the rate, so a device clock a little fast or slow against
// the host's leaves no growing lag. The loop starts wide, to lock on within a second or two,
// and narrows as it goes, averaging ever more callbacks, down to its settled bandwidth.
#include "platform/fm_sample_clock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void StartFmSampleClock(FmSampleClock& clock, int sampleRate, int framesPerCallback) {
  clock = FmSampleClock{};
  clock.nominalFramesPerNs = sampleRate / 1e9;
  clock.framesPerNs = clock.nominalFramesPerNs;
  clock.nominalCallbackNs = framesPerCallback / clock.nominalFramesPerNs;
  // A callback's time is good only to a millisecond or so, and onsets must hold to a tenth
  // of one: the settled loop averages a minute or two of callbacks, longer for big buffers,
  // which come more rarely.
  clock.finalBandwidthHz = 0.002 * std::min(1.0, 512.0 / framesPerCallback);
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
    clock.startNs = hostNs;
    clock.framesPerNs = clock.nominalFramesPerNs;
    return;
  }
  const double lockedSeconds = std::max(static_cast<double>(hostNs - clock.startNs) / 1e9, 0.25);
  const double bandwidthHz = std::max(clock.finalBandwidthHz, 0.25 / lockedSeconds);
  const double omega = 2.0 * std::numbers::pi * bandwidthHz * clock.nominalCallbackNs / 1e9;
  clock.referenceFrame = predicted + std::numbers::sqrt2 * omega * error;
  clock.referenceNs = hostNs;
  clock.framesPerNs += omega * omega * error / clock.nominalCallbackNs;
  // A real device is within a fraction of a percent of its rate; more would come of a stall.
  const double limit = clock.nominalFramesPerNs * 0.01;
  clock.framesPerNs = std::clamp(clock.framesPerNs, clock.nominalFramesPerNs - limit,
                                 clock.nominalFramesPerNs + limit);
}
