// The chip's rate to the output's through libspeexdsp's resampler at quality 5. Of the
// converters measured (bench/resampler_candidates.cpp) it adds nothing above -108 dB under a
// tone anywhere to 18 kHz and loses nothing to 16 kHz, for a quarter of a percent of a core.
// Quality 8 stays flat a kilohertz higher, but its steeper edge rings more at a sharp onset:
// nine full voices keyed on together would overshoot to full scale. Its filter is centred on the
// output frame's own time (its leading zeros skipped), as an ideal conversion's is, so it
// reaches half its length of chip frames ahead: output frame n is made from chip frames up
// to n * chipStep / outputStep plus that reach, and no further. So a write made at any
// output frame lands on one exact chip frame, and is heard a fixed delay later.
#include "fm/rate_converter.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cassert>
#include <iterator>

namespace {
constexpr int resamplerQuality = 5;
}

void StartFmRateConverter(FmRateConverter& converter, int chipRateHz, int outputRateHz) {
  converter = FmRateConverter{};
  if (outputRateHz == chipRateHz) return;
  int error = 0;
  converter.resampler =
      speex_resampler_init(1, static_cast<spx_uint32_t>(chipRateHz),
                           static_cast<spx_uint32_t>(outputRateHz), resamplerQuality, &error);
  spx_uint32_t chipStep = 1;
  spx_uint32_t outputStep = 1;
  speex_resampler_get_ratio(converter.resampler, &chipStep, &outputStep);
  converter.chipStep = chipStep;
  converter.outputStep = outputStep;
  speex_resampler_skip_zeros(converter.resampler);
  converter.reachChipFrames = speex_resampler_get_input_latency(converter.resampler);
  converter.latencyFrames = speex_resampler_get_output_latency(converter.resampler);
  converter.taken.reserve(4096);
}

void StopFmRateConverter(FmRateConverter& converter) {
  if (converter.resampler != nullptr) speex_resampler_destroy(converter.resampler);
  converter = FmRateConverter{};
}

int64_t FmChipFramesFor(const FmRateConverter& converter, int64_t outputFrames) {
  if (outputFrames <= 0) return 0;
  return (outputFrames - 1) * converter.chipStep / converter.outputStep + 1 +
         converter.reachChipFrames;
}

bool FmRateConverterQuiet(const FmRateConverter& converter) {
  return converter.quietChipFrames >= 2 * converter.reachChipFrames;
}

void ConvertFmSamples(FmRateConverter& converter, const float* chip, int chipCount, float* output,
                      int outputCount) {
  const float* const end = chip + chipCount;
  const float* lastSound =
      std::find_if(std::reverse_iterator(end), std::reverse_iterator(chip), [](float s) {
        return s != 0.0f;
      }).base();
  converter.quietChipFrames =
      (lastSound == chip ? converter.quietChipFrames : 0) + (end - lastSound);
  if (converter.resampler == nullptr) {
    std::copy(chip, chip + chipCount, output);
    return;
  }
  std::vector<float>& taken = converter.taken;
  taken.insert(taken.end(), chip, chip + chipCount);
  spx_uint32_t used = static_cast<spx_uint32_t>(taken.size());
  spx_uint32_t made = static_cast<spx_uint32_t>(outputCount);
  speex_resampler_process_float(converter.resampler, 0, taken.data(), &used, output, &made);
  assert(made == static_cast<spx_uint32_t>(outputCount));
  // Were the resampler ever to give fewer (it does not), the rest is silence, not garbage.
  std::fill(output + made, output + outputCount, 0.0f);
  taken.erase(taken.begin(), taken.begin() + used);
}
