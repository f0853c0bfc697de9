// The output stage: gain, then a third-order high-pass, one biquad and one first-order
// section at the same corner. The chip passes DC, and a note's operators restart their
// phase at each key-on, so every onset carries a pulse of rumble and a run of notes swells
// at its own rate of a few hertz; a released note, whose key-off zeroes its block, sinks to
// a few hertz as it fades. A first-order DC blocker leaves most of that; the third order
// takes it 30 dB and more under a song's level. Its biquad's quality, 0.8, lies between a
// Butterworth's 1.0, which keeps the lowest notes fuller but rings when one starts (nine
// voices keyed on together at 32 Hz would overshoot by 2 dB), and a Bessel's 0.69, which
// never rings but takes 3 dB from the lowest note of block 1 (34 Hz); here that note loses
// 2.3 dB, 55 Hz 0.7 dB, and a key-on overshoots by 0.8 dB at most.
#include "fm/output_stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Below this a filter's state is nothing the 16-bit output could show.
constexpr double negligibleState = 1e-9;

constexpr double biquadQ = 0.8;

FmHighPassSection SecondOrderSection(double cornerHz, double q, int sampleRate) {
  const double w0 = 2.0 * std::numbers::pi * cornerHz / sampleRate;
  const double alpha = std::sin(w0) / (2.0 * q);
  const double cosW0 = std::cos(w0);
  const double a0 = 1.0 + alpha;
  FmHighPassSection s;
  s.b0 = (1.0 + cosW0) / 2.0 / a0;
  s.b1 = -(1.0 + cosW0) / a0;
  s.b2 = s.b0;
  s.a1 = -2.0 * cosW0 / a0;
  s.a2 = (1.0 - alpha) / a0;
  return s;
}

FmHighPassSection FirstOrderSection(double cornerHz, int sampleRate) {
  const double k = std::tan(std::numbers::pi * cornerHz / sampleRate);
  FmHighPassSection s;
  s.b0 = 1.0 / (1.0 + k);
  s.b1 = -s.b0;
  s.a1 = (k - 1.0) / (k + 1.0);
  return s;
}

double Filter(FmHighPassSection& s, double x) {
  const double y = s.b0 * x + s.z1;
  s.z1 = s.b1 * x - s.a1 * y + s.z2;
  s.z2 = s.b2 * x - s.a2 * y;
  return y;
}

}  // namespace

void StartFmOutputStage(FmOutputStage& stage, double rawFullVoicePeak, int sampleRate) {
  stage = FmOutputStage{};
  stage.gain = fullVoicePeakFullScale / rawFullVoicePeak;
  stage.sections[0] = SecondOrderSection(highPassHz, biquadQ, sampleRate);
  stage.sections[1] = FirstOrderSection(highPassHz, sampleRate);
}

void FilterFmOutput(FmOutputStage& stage, const float* raw, float* fullScale, int frameCount) {
  for (int f = 0; f < frameCount; ++f) {
    double y = raw[f] * stage.gain;
    for (FmHighPassSection& s : stage.sections) y = Filter(s, y);
    fullScale[f] = static_cast<float>(y);
  }
}

void QuantizeFmOutput(const float* fullScale, int16_t* stereoFrames, int frameCount) {
  for (int f = 0; f < frameCount; ++f) {
    const double scaled = std::clamp(std::nearbyint(fullScale[f] * 32768.0), -32768.0, 32767.0);
    stereoFrames[2 * f] = static_cast<int16_t>(scaled);
    stereoFrames[2 * f + 1] = static_cast<int16_t>(scaled);
  }
}

void RunFmOutputStage(FmOutputStage& stage, const float* raw, int16_t* stereoFrames,
                      int frameCount) {
  constexpr int chunkFrames = 256;
  float fullScale[chunkFrames];
  for (int done = 0; done < frameCount; done += chunkFrames) {
    const int count = std::min(chunkFrames, frameCount - done);
    FilterFmOutput(stage, raw + done, fullScale, count);
    QuantizeFmOutput(fullScale, stereoFrames + 2 * done, count);
  }
}

void SettleFmOutputStage(FmOutputStage& stage) {
  if (!FmOutputStageSettled(stage)) return;
  for (FmHighPassSection& s : stage.sections) s.z1 = s.z2 = 0.0;
}

bool FmOutputStageSettled(const FmOutputStage& stage) {
  return std::all_of(stage.sections.begin(), stage.sections.end(), [](const FmHighPassSection& s) {
    return std::fabs(s.z1) < negligibleState && std::fabs(s.z2) < negligibleState;
  });
}
