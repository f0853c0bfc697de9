// For its first ten seconds (and 512 callbacks), a straight line fitted to every callback
// so far, which finds any rate at once; then a second-order delay-locked loop from callback
// times to stream frames. The first order follows the phase, the second the rate, so a
// device clock fast or slow against the host's leaves no growing lag. How closely the loop
// follows depends on how the callbacks come:
// - a sound card's callbacks scatter around its true clock: a late one is followed by a
//   short interval. The loop starts wide and narrows as it goes, averaging ever more
//   callbacks, never below what their scatter allows, down to a minute or two of them;
// - a driver that keeps time by sleeping (SDL's disk driver) has no clock but its own
//   callbacks, which wander as each sleep runs a little long, one interval no shorter for
//   the one before being long. The loop follows them closely.
// A callback far off the estimate is held back until the next shows whether the device
// really moved.
#include "fm/sample_clock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The device's rate may differ from nominal by this much: SDL's disk driver runs 3 to 4 %
// fast at its default delay, and 6 % slow at the next whole millisecond.
constexpr double rateRange = 0.08;
// How far the estimate may scatter from the callbacks' unevenness: small against the
// 0.1 ms an onset may be off.
constexpr double estimateSpreadNs = 7'000.0;
// A second-order loop of bandwidth B (damping 0.707) with an update every T seconds keeps
// a share 3.33 B T of the scatter of its measurements in its estimate.
constexpr double noiseBandwidthRatio = 3.33;
constexpr double widestBandwidthHz = 0.5;
// A callback is far off beyond this many times the callbacks' spread, and never closer
// than farOffFloorNs.
constexpr double farOffSpreads = 4.0;
constexpr double farOffFloorNs = 1'000'000.0;
// The spread is learned over about this many callbacks.
constexpr int64_t spreadCallbacks = 512;
constexpr int64_t fittingNs = 10'000'000'000;
constexpr double fittingCallbacks = 512.0;  // and at least this many, for big buffers
// A driver whose callbacks wander has no clock to average towards: the loop follows its
// callbacks closely, taking half of each error into the phase.
constexpr double wanderingPhaseGain = 0.5;
// Above this correlation of successive intervals the callbacks wander rather than scatter
// (-1/2 and 0 are the pure cases; a few hundred callbacks tell them apart well).
constexpr double wanderingCorrelation = -0.25;
constexpr int64_t wanderingCallbacks = 256;
// When the callbacks are found to wander or to scatter after all, the loop locks on again
// from the width it had this long after its start.
constexpr int64_t relockNs = 4'000'000'000;

double IntervalSpreadNs(const FmSampleClock& clock) {
  return std::sqrt(clock.intervalVarianceNs2);
}

void Anchor(FmSampleClock& clock, int64_t hostNs, int64_t streamFrame) {
  clock.referenceFrame = static_cast<double>(streamFrame);
  clock.referenceNs = hostNs;
  clock.farOffPending = false;
}

// The device moved: the estimate moves by step, and the loop locks on again from a
// second's width.
void MoveTo(FmSampleClock& clock, double predicted, int64_t hostNs, double step) {
  clock.referenceFrame = predicted + step;
  clock.referenceNs = hostNs;
  clock.farOffPending = false;
  clock.lockNs = hostNs - 1'000'000'000;
}

// Learns how evenly the callbacks come from the interval since the last one.
void LearnIntervalSpread(FmSampleClock& clock, int64_t hostNs, int64_t streamFrame) {
  const double intervalNs = static_cast<double>(hostNs - clock.lastHostNs) -
                            static_cast<double>(streamFrame - clock.lastFrame) / clock.framesPerNs;
  clock.lastHostNs = hostNs;
  clock.lastFrame = streamFrame;
  const double deviation = intervalNs - clock.intervalMeanNs;
  // A single late callback says nothing about the rest.
  if (clock.intervalCount > 8 &&
      std::fabs(deviation) > std::max(6.0 * IntervalSpreadNs(clock), 2.0 * farOffFloorNs)) {
    return;
  }
  ++clock.intervalCount;
  const double weight = 1.0 / static_cast<double>(std::min(clock.intervalCount, spreadCallbacks));
  clock.intervalMeanNs += weight * deviation;
  clock.intervalVarianceNs2 += weight * (deviation * deviation - clock.intervalVarianceNs2);
  clock.intervalCovarianceNs2 +=
      weight * (deviation * clock.lastDeviationNs - clock.intervalCovarianceNs2);
  clock.lastDeviationNs = deviation;
}

bool Wandering(const FmSampleClock& clock) {
  return clock.intervalCount > wanderingCallbacks &&
         clock.intervalCovarianceNs2 > wanderingCorrelation * clock.intervalVarianceNs2;
}

// Adds a callback to the line fitted through the first ones, and takes the line.
void Fit(FmSampleClock& clock, int64_t hostNs, int64_t streamFrame) {
  const double t = static_cast<double>(hostNs - clock.fitOriginNs);
  const double f = static_cast<double>(streamFrame - clock.fitOriginFrame);
  clock.fitCount += 1.0;
  clock.fitSumNs += t;
  clock.fitSumFrames += f;
  clock.fitSumNs2 += t * t;
  clock.fitSumNsFrames += t * f;
  const double spread = clock.fitCount * clock.fitSumNs2 - clock.fitSumNs * clock.fitSumNs;
  if (clock.fitCount < 3.0 || spread <= 0.0) return;
  const double limit = clock.nominalFramesPerNs * rateRange;
  const double slope =
      (clock.fitCount * clock.fitSumNsFrames - clock.fitSumNs * clock.fitSumFrames) / spread;
  clock.framesPerNs =
      std::clamp(slope, clock.nominalFramesPerNs - limit, clock.nominalFramesPerNs + limit);
  const double meanNs = clock.fitSumNs / clock.fitCount;
  const double meanFrames = clock.fitSumFrames / clock.fitCount;
  clock.referenceFrame =
      static_cast<double>(clock.fitOriginFrame) + meanFrames + (t - meanNs) * clock.framesPerNs;
  clock.referenceNs = hostNs;
}

double BandwidthHz(const FmSampleClock& clock, int64_t hostNs) {
  const double lockedSeconds = std::max(static_cast<double>(hostNs - clock.lockNs) / 1e9, 0.25);
  const double callbackSeconds = clock.nominalCallbackNs / 1e9;
  const double evenHz =
      estimateSpreadNs * estimateSpreadNs /
      (noiseBandwidthRatio * callbackSeconds * std::max(clock.intervalVarianceNs2, 1.0));
  return std::min(widestBandwidthHz,
                  std::max({clock.finalBandwidthHz, 0.25 / lockedSeconds, evenHz}));
}

}  // namespace

void StartFmSampleClock(FmSampleClock& clock, int sampleRate, int framesPerCallback) {
  clock = FmSampleClock{};
  clock.nominalFramesPerNs = sampleRate / 1e9;
  clock.framesPerNs = clock.nominalFramesPerNs;
  clock.nominalCallbackNs = framesPerCallback / clock.nominalFramesPerNs;
  // The narrowest the loop goes: a minute or two of callbacks, longer for big buffers,
  // which come more rarely.
  clock.finalBandwidthHz = 0.002 * std::min(1.0, 512.0 / framesPerCallback);
  // A quarter of a second off: the device stopped or the machine slept.
  clock.resetFrames = sampleRate / 4.0;
  // Until the callbacks have shown otherwise, they are taken to scatter by a millisecond.
  clock.intervalVarianceNs2 = farOffFloorNs * farOffFloorNs;
}

double FmSampleClockFrameAt(const FmSampleClock& clock, int64_t hostNs) {
  return clock.referenceFrame + static_cast<double>(hostNs - clock.referenceNs) * clock.framesPerNs;
}

void ObserveFmSampleClock(FmSampleClock& clock, int64_t hostNs, int64_t streamFrame) {
  const double predicted = FmSampleClockFrameAt(clock, hostNs);
  const double error = static_cast<double>(streamFrame) - predicted;
  if (!clock.started || std::fabs(error) > clock.resetFrames) {
    // The rate found so far still holds after a stall; only the phase is taken afresh.
    if (!clock.started) {
      clock.lockNs = hostNs;
      clock.fitting = true;
      clock.fitOriginNs = hostNs;
      clock.fitOriginFrame = streamFrame;
      Fit(clock, hostNs, streamFrame);
    } else {
      // The line through the callbacks before the stall does not go on after it.
      clock.fitting = false;
    }
    clock.started = true;
    clock.lastHostNs = hostNs;
    clock.lastFrame = streamFrame;
    Anchor(clock, hostNs, streamFrame);
    return;
  }
  LearnIntervalSpread(clock, hostNs, streamFrame);
  const double farOff =
      std::max(farOffSpreads * IntervalSpreadNs(clock), farOffFloorNs) * clock.nominalFramesPerNs;
  if (clock.fitting) {
    if (clock.fitCount < 16.0 || std::fabs(error) <= farOff) {
      Fit(clock, hostNs, streamFrame);
      clock.farOffPending = false;
    } else if (clock.farOffPending && std::fabs(error - clock.farOffFrames) < farOff) {
      // Two callbacks alike off the line: the device changed its pace, and the line
      // through the callbacks before no longer holds. The loop takes over from here.
      clock.fitting = false;
      MoveTo(clock, predicted, hostNs, (error + clock.farOffFrames) / 2.0);
      return;
    } else {
      // A late callback would bend the line.
      clock.farOffPending = true;
      clock.farOffFrames = error;
    }
    // A wandering driver has no line to find.
    clock.fitting = (hostNs - clock.fitOriginNs < fittingNs || clock.fitCount < fittingCallbacks) &&
                    !Wandering(clock);
    return;
  }
  const bool wandering = Wandering(clock);
  if (wandering != clock.wandering) {
    clock.wandering = wandering;
    clock.lockNs = std::max(clock.lockNs, hostNs - relockNs);
  }
  if (std::fabs(error) > farOff) {
    if (clock.farOffPending && std::fabs(error - clock.farOffFrames) < farOff) {
      // Two callbacks alike: the device moved.
      MoveTo(clock, predicted, hostNs, (error + clock.farOffFrames) / 2.0);
      return;
    }
    clock.farOffPending = true;
    clock.farOffFrames = error;
    return;
  }
  clock.farOffPending = false;

  const double omega = wandering ? wanderingPhaseGain / std::numbers::sqrt2
                                 : 2.0 * std::numbers::pi * BandwidthHz(clock, hostNs) *
                                       clock.nominalCallbackNs / 1e9;
  clock.referenceFrame = predicted + std::numbers::sqrt2 * omega * error;
  clock.referenceNs = hostNs;
  clock.framesPerNs += omega * omega * error / clock.nominalCallbackNs;
  const double limit = clock.nominalFramesPerNs * rateRange;
  clock.framesPerNs = std::clamp(clock.framesPerNs, clock.nominalFramesPerNs - limit,
                                 clock.nominalFramesPerNs + limit);
}
