// The rate converter against the ideal: sines across the band come out at the output's rate
// at their own level, at their own time, and with nothing added.
#include "fm/rate_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "fm/emulator.h"

namespace {

struct ToneCase {
  int outputRateHz;
  double toneHz;
};

void PrintTo(const ToneCase& c, std::ostream* os) {
  *os << c.toneHz << " Hz to " << c.outputRateHz << " Hz";
}

constexpr double toneAmplitude = 0.5;

class ConvertedTone : public testing::TestWithParam<ToneCase> {};

// A second of the tone at the chip's rate, handed over as the emulator does, a grid step of
// output frames at a time with the chip frames due for it; then the middle of the output fitted
// by least squares to the tone at the output frames' own times. What the fit leaves is all the
// converter added; the fit's phase says whether the output keeps the input's time.
TEST_P(ConvertedTone, KeepsItsLevelAndTimeAndGainsNothing) {
  const ToneCase tone = GetParam();
  FmRateConverter converter;
  StartFmRateConverter(converter, fmChipRateHz, tone.outputRateHz);
  const int outputFrames = tone.outputRateHz;
  std::vector<float> output(static_cast<size_t>(outputFrames));
  std::vector<float> chip;
  int64_t chipMade = 0;
  for (int made = 0; made < outputFrames;) {
    const int step = std::min(made % 3 == 0 ? 256 : 97, outputFrames - made);
    const int64_t due = FmChipFramesFor(converter, made + step);
    chip.clear();
    for (; chipMade < due; ++chipMade) {
      chip.push_back(
          static_cast<float>(toneAmplitude * std::sin(2.0 * std::numbers::pi * tone.toneHz *
                                                      chipMade / fmChipRateHz)));
    }
    ConvertFmSamples(converter, chip.data(), static_cast<int>(chip.size()), output.data() + made,
                     step);
    made += step;
  }
  StopFmRateConverter(converter);

  double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
  const int from = outputFrames / 5, to = outputFrames - outputFrames / 5;
  const auto phaseAt = [&](int frame) {
    return 2.0 * std::numbers::pi * tone.toneHz * frame / tone.outputRateHz;
  };
  for (int i = from; i < to; ++i) {
    const double c = std::cos(phaseAt(i)), s = std::sin(phaseAt(i));
    cc += c * c, ss += s * s, cs += c * s, yc += output[i] * c, ys += output[i] * s;
  }
  const double det = cc * ss - cs * cs;
  const double cosPart = (yc * ss - ys * cs) / det, sinPart = (ys * cc - yc * cs) / det;
  double residual = 0.0;
  for (int i = from; i < to; ++i) {
    const double e = output[i] - (cosPart * std::cos(phaseAt(i)) + sinPart * std::sin(phaseAt(i)));
    residual += e * e;
  }
  const double amplitude = std::hypot(cosPart, sinPart);
  const double addedDb =
      10.0 * std::log10(residual / (to - from)) - 20.0 * std::log10(amplitude / std::sqrt(2.0));
  const double offsetUs =
      std::atan2(cosPart, sinPart) / (2.0 * std::numbers::pi * tone.toneHz) * 1e6;
  if (tone.toneHz <= 16000.0) {
    EXPECT_NEAR(20.0 * std::log10(amplitude / toneAmplitude), 0.0, 0.1);
  }
  EXPECT_LT(addedDb, -130.0);
  EXPECT_NEAR(offsetUs, 0.0, 1.0) << "the output's time against the input's, in microseconds";
}

INSTANTIATE_TEST_SUITE_P(Tones, ConvertedTone,
                         testing::Values(ToneCase{44100, 100}, ToneCase{44100, 1000},
                                         ToneCase{44100, 6200}, ToneCase{44100, 10000},
                                         ToneCase{44100, 15000}, ToneCase{44100, 16000},
                                         ToneCase{44100, 18000}, ToneCase{48000, 100},
                                         ToneCase{48000, 10000}, ToneCase{48000, 18000},
                                         ToneCase{22050, 6200}),
                         [](const testing::TestParamInfo<ToneCase>& info) {
                           return std::to_string(static_cast<int>(info.param.toneHz)) + "HzTo" +
                                  std::to_string(info.param.outputRateHz);
                         });

// At the chip's own rate there is nothing to convert: the samples pass as they are.
TEST(RateConverter, AtTheChipsRatePassesTheSamplesAsTheyAre) {
  FmRateConverter converter;
  StartFmRateConverter(converter, fmChipRateHz, fmChipRateHz);
  EXPECT_EQ(converter.latencyFrames, 0);
  EXPECT_EQ(FmChipFramesFor(converter, 1000), 1000);
  const std::vector<float> chip = {0.5f, -0.25f, 0.125f};
  std::vector<float> output(3);
  ConvertFmSamples(converter, chip.data(), 3, output.data(), 3);
  EXPECT_EQ(output, chip);
  StopFmRateConverter(converter);
}

}  // namespace
