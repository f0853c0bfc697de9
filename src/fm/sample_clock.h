// Where a host time falls in the sound device's stream of frames: a tracking loop fed by the
// audio callback's own timing, so a device clock fast or slow by up to 6 % keeps a steady lead.
#pragma once

#include <cstdint>

struct FmSampleClock {
  double nominalFramesPerNs = 0.0;
  double framesPerNs = 0.0;     // the device's rate as measured against host time
  double referenceFrame = 0.0;  // estimated stream frame at referenceNs
  int64_t referenceNs = 0;
  int64_t lockNs = 0;  // host time the loop (re)started locking from
  double nominalCallbackNs = 0.0;
  double finalBandwidthHz = 0.0;
  double resetFrames = 0.0;  // an error this large means the stream stalled: start over
  bool started = false;

  // The first ten seconds: the rate and phase are fitted to every callback so far (least
  // squares, times and frames from the first callback), which locks on to any rate at once.
  bool fitting = false;
  double fitCount = 0.0, fitSumNs = 0.0, fitSumFrames = 0.0, fitSumNs2 = 0.0, fitSumNsFrames = 0.0;
  int64_t fitOriginNs = 0;
  int64_t fitOriginFrame = 0;

  // How unevenly the callbacks come: the spread of each interval against the one the
  // frames asked for, in squared nanoseconds, learned as they come.
  int64_t lastHostNs = 0;
  int64_t lastFrame = 0;
  double intervalMeanNs = 0.0;
  double intervalVarianceNs2 = 0.0;
  // How one interval's deviation goes with the next's: callbacks scattered around a clock
  // give -1/2 (a late one makes the next interval short), a driver whose sleeps add up
  // gives 0.
  double lastDeviationNs = 0.0;
  double intervalCovarianceNs2 = 0.0;
  int64_t intervalCount = 0;
  bool wandering = false;  // as the loop last took the callbacks to be

  // A callback far off the estimate is held back: if the next is as far off, the device
  // moved (an underrun, a late start) and the estimate moves with it; if not, it was late.
  bool farOffPending = false;
  double farOffFrames = 0.0;
};

// framesPerCallback: the device's buffer, which sets how often the loop hears from it.
void StartFmSampleClock(FmSampleClock& clock, int sampleRate, int framesPerCallback);

// One callback: at host time hostNs the device asked for the frames starting at streamFrame.
void ObserveFmSampleClock(FmSampleClock& clock, int64_t hostNs, int64_t streamFrame);

// The stream frame that the device was asking for at host time hostNs (by the estimate).
double FmSampleClockFrameAt(const FmSampleClock& clock, int64_t hostNs);
