// Carries the chip's samples from its own rate to the output's, through libsoxr's resampler:
// causal, with a fixed delay, and each output frame tied to an exact chip frame.
#pragma once

#include <cstdint>
#include <vector>

struct soxr;

struct FmRateConverter {
  soxr* resampler = nullptr;  // none when the output runs at the chip's rate
  // The output's rate over the chip's, reduced: chipStep chip frames for each outputStep.
  int64_t chipStep = 1;
  int64_t outputStep = 1;
  int latencyFrames = 0;        // output frames from a chip frame to where it is heard
  int64_t reachChipFrames = 0;  // how far ahead of an output frame's time the resampler reads
  int64_t quietChipFrames = 0;  // exact zeros handed in last, one after the other
  std::vector<float> taken;     // chip samples handed in and not yet used by the resampler
};

void StartFmRateConverter(FmRateConverter& converter, int chipRateHz, int outputRateHz);
void StopFmRateConverter(FmRateConverter& converter);

// How many chip frames the first outputFrames output frames are made from: the converter
// needs exactly these before it can give them, and a chip frame after them is heard from
// latencyFrames after them on (its reach, rounded to output frames).
int64_t FmChipFramesFor(const FmRateConverter& converter, int64_t outputFrames);

// Every chip sample the resampler still reaches back to is zero: it gives silence.
bool FmRateConverterQuiet(const FmRateConverter& converter);

// Hands in chip samples, then takes out outputCount frames; the chip samples handed in so far
// must be exactly FmChipFramesFor the output frames taken out so far, these included.
void ConvertFmSamples(FmRateConverter& converter, const float* chip, int chipCount, float* output,
                      int outputCount);
