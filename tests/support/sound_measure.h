// Measuring rendered sound the way an ear and a meter would: level, pitch, the strength of
// each harmonic, how fast a level falls, and how much lies below a frequency.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <vector>

#include "fm/emulator.h"

namespace sound_measure {

inline std::vector<double> LeftChannel(const std::vector<int16_t>& stereo) {
  std::vector<double> left(stereo.size() / 2);
  for (size_t i = 0; i < left.size(); ++i) left[i] = stereo[2 * i] / 32768.0;
  return left;
}

inline double Decibels(double ratio) {
  return 20.0 * std::log10(std::max(ratio, 1e-12));
}

inline double PeakDbfs(const std::vector<double>& samples) {
  double peak = 0.0;
  for (double s : samples) peak = std::max(peak, std::fabs(s));
  return Decibels(peak);
}

inline double RmsDbfs(const std::vector<double>& samples) {
  double sum = 0.0;
  for (double s : samples) sum += s * s;
  return Decibels(std::sqrt(sum / std::max<size_t>(samples.size(), 1)));
}

// Frequency from the first and last upward zero crossings, placed between samples.
inline double MeasuredHz(const std::vector<double>& samples, int sampleRate) {
  double first = -1.0;
  double last = -1.0;
  int crossings = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0.0 && samples[i] >= 0.0) {
      const double at = (i - 1) + -samples[i - 1] / (samples[i] - samples[i - 1]);
      if (first < 0.0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return (crossings - 1) * sampleRate / (last - first);
}

// The amplitude of one frequency, through a Hann window (so a strong neighbour does not
// leak in), scaled so that a sine of amplitude A gives A.
inline double AmplitudeAt(const std::vector<double>& samples, double hz, int sampleRate) {
  const size_t n = samples.size();
  std::complex<double> sum = 0.0;
  double windowSum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (n - 1));
    const double phase = 2.0 * std::numbers::pi * hz * i / sampleRate;
    sum += samples[i] * window * std::complex<double>(std::cos(phase), -std::sin(phase));
    windowSum += window;
  }
  return 2.0 * std::abs(sum) / windowSum;
}

// The level in dB over successive windows, each its RMS.
inline std::vector<double> LevelTrack(const std::vector<double>& samples, size_t windowFrames) {
  std::vector<double> track;
  for (size_t at = 0; at + windowFrames <= samples.size(); at += windowFrames) {
    track.push_back(RmsDbfs({samples.begin() + at, samples.begin() + at + windowFrames}));
  }
  return track;
}

// What lies between lowHz and highHz: a fourth-order Butterworth band, two high-pass and
// two low-pass biquads.
inline std::vector<double> BandBetween(std::vector<double> s, int sampleRate, double lowHz,
                                       double highHz) {
  for (const double q : {0.5412, 1.3066}) {
    for (const bool highPass : {true, false}) {
      const double w0 = 2.0 * std::numbers::pi * (highPass ? lowHz : highHz) / sampleRate;
      const double alpha = std::sin(w0) / (2.0 * q), c = std::cos(w0), a0 = 1.0 + alpha;
      const double b0 = (highPass ? (1.0 + c) : (1.0 - c)) / 2.0 / a0;
      const double b1 = (highPass ? -(1.0 + c) : (1.0 - c)) / a0;
      const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
      double z1 = 0.0, z2 = 0.0;
      for (double& x : s) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b0 * x - a2 * y;
        x = y;
      }
    }
  }
  return s;
}

// The RMS, in dBFS, of what lies below cornerHz: an eighth-order low-pass well above the
// corner, a hundredfold decimation, then the exact spectrum below the corner (Parseval).
inline double BandBelowDbfs(const std::vector<double>& samples, int sampleRate, double cornerHz) {
  constexpr int decimation = 100;
  const double antiAliasHz = 4.0 * cornerHz;
  // An eighth-order Butterworth as four biquads (direct form I).
  const double w0 = 2.0 * std::numbers::pi * antiAliasHz / sampleRate;
  std::vector<double> x = samples;
  for (int k = 0; k < 4; ++k) {
    const double q = 1.0 / (2.0 * std::cos(std::numbers::pi * (2 * k + 1) / 16.0));
    const double alpha = std::sin(w0) / (2.0 * q);
    const double c = std::cos(w0);
    const double a0 = 1.0 + alpha;
    const double b0 = (1.0 - c) / 2.0 / a0, b1 = (1.0 - c) / a0, b2 = b0;
    const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (double& v : x) {
      const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = v;
      y2 = y1;
      y1 = y;
      v = y;
    }
  }
  std::vector<double> low;
  for (size_t i = 0; i < x.size(); i += decimation) low.push_back(x[i]);
  const size_t m = low.size();
  const double lowRate = static_cast<double>(sampleRate) / decimation;
  double power = 0.0;
  for (size_t k = 0; k * lowRate < cornerHz * m; ++k) {
    // Goertzel's recurrence for bin k.
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * k / m);
    double s1 = 0.0, s2 = 0.0;
    for (double v : low) {
      const double s = v + coefficient * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    const double binPower = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    power += (k == 0 ? 1.0 : 2.0) * binPower;
  }
  return Decibels(std::sqrt(power) / m);
}

}  // namespace sound_measure

// The core's name in the tests' messages, for the tables run on both cores.
inline void PrintTo(FmCore core, std::ostream* os) {
  *os << FmCoreName(core);
}
