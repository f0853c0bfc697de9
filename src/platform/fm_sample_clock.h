// Where a host time falls in the sound device's stream of frames: a slow tracking loop fed
// by the audio callback's own timing, so a sound device clock that drifts keeps a steady lead.
#pragma once

#include <cstdint>

struct FmSampleClock {
  double nominalFramesPerNs = 0.0;
  double framesPerNs = 0.0;     // the device's rate as measured against host time
  double referenceFrame = 0.0;  // estimated stream frame at referenceNs
  int64_t referenceNs = 0;
  int64_t startNs = 0;  // host time of the first callback
  double nominalCallbackNs = 0.0;
  double finalBandwidthHz = 0.0;
  double resetFrames = 0.0;  // an error this large means the stream stalled: start over
  bool started = false;
};

// framesPerCallback: the device's buffer, which sets how often the loop hears from it.
void StartFmSampleClock(FmSampleClock& clock, int sampleRate, int framesPerCallback);

// One callback: at host time hostNs the device asked for the frames starting at streamFrame.
void ObserveFmSampleClock(FmSampleClock& clock, int64_t hostNs, int64_t streamFrame);

// The stream frame that the device was asking for at host time hostNs (by the estimate).
double FmSampleClockFrameAt(const FmSampleClock& clock, int64_t hostNs);
