// The chip's rate to the output's through libsoxr at its 24-bit recipe, linear phase: flat
// to 20.5 kHz, nothing added above -150 dB under a tone, a tenth of a percent of a core, and
// within -80 dB of an ideal conversion below 20.5 kHz on every song. Its 28-bit recipe is
// closer still in the last kilohertz, but at 44.1 kHz it filters in blocks that make it
// read 17.6 ms ahead, which the window's latency cannot afford; small transforms keep this
// recipe's reach under 8 ms at 44.1 and 48 kHz.
//
// The resampler filters in blocks, so how many output frames it can give depends on how far
// its blocks have got, not on a filter's length alone. Its reach is measured once, on a
// resampler made alike, as the most chip frames beyond an output frame's own time it ever
// wants before it gives that frame. Output frame n is then made from chip frames up to
// (n - 1) * chipStep / outputStep + 1 plus that reach, and no further: a write made at any
// output frame lands on one exact chip frame, and is heard a fixed delay later.
#include "fm/rate_converter.h"

#include <soxr.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>
#include <numeric>

namespace {

constexpr unsigned log2TransformFrames = 8;
// One second of the chip's frames covers every pattern the blocks fall into many times over.
constexpr int reachProbeSeconds = 1;

soxr* MakeResampler(int chipRateHz, int outputRateHz) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_24_BITQ, SOXR_LINEAR_PHASE);
  soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  runtime.log2_min_dft_size = log2TransformFrames;
  runtime.log2_large_dft_size = log2TransformFrames;
  soxr_error_t error = nullptr;
  return soxr_create(chipRateHz, outputRateHz, 1, &error, &io, &quality, &runtime);
}

// Hands a resampler made alike silence one chip frame at a time and notes, for each output
// frame it gives, how many chip frames past the frame's own time it had been handed.
int64_t MeasureReachChipFrames(const FmRateConverter& converter, int chipRateHz, int outputRateHz) {
  soxr* probe = MakeResampler(chipRateHz, outputRateHz);
  const float silence = 0.0f;
  float output[64];
  int64_t handed = 0, made = 0, reach = 0;
  while (handed < int64_t{reachProbeSeconds} * chipRateHz) {
    size_t used = 0, given = 0;
    soxr_process(probe, &silence, 1, &used, output, std::size(output), &given);
    handed += static_cast<int64_t>(used);
    for (size_t i = 0; i < given; ++i, ++made) {
      reach = std::max(reach, handed - 1 - made * converter.chipStep / converter.outputStep);
    }
  }
  soxr_delete(probe);
  return reach;
}

}  // namespace

void StartFmRateConverter(FmRateConverter& converter, int chipRateHz, int outputRateHz) {
  converter = FmRateConverter{};
  if (outputRateHz == chipRateHz) return;
  const int common = std::gcd(chipRateHz, outputRateHz);
  converter.chipStep = chipRateHz / common;
  converter.outputStep = outputRateHz / common;
  converter.reachChipFrames = MeasureReachChipFrames(converter, chipRateHz, outputRateHz);
  converter.latencyFrames = static_cast<int>(
      std::lround(static_cast<double>(converter.reachChipFrames) * outputRateHz / chipRateHz));
  converter.resampler = MakeResampler(chipRateHz, outputRateHz);
  converter.taken.reserve(4096);
}

void StopFmRateConverter(FmRateConverter& converter) {
  if (converter.resampler != nullptr) soxr_delete(converter.resampler);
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
  // The resampler takes only about as much as the output asked for would need without its
  // delay, so it is asked again until it has given them all. A null input would tell it the
  // sound has ended, so even none is given a place.
  const float none = 0.0f;
  size_t used = 0, made = 0;
  while (made < static_cast<size_t>(outputCount)) {
    size_t usedNow = 0, madeNow = 0;
    soxr_process(converter.resampler, used < taken.size() ? taken.data() + used : &none,
                 taken.size() - used, &usedNow, output + made,
                 static_cast<size_t>(outputCount) - made, &madeNow);
    used += usedNow;
    made += madeNow;
    if (usedNow == 0 && madeNow == 0) break;
  }
  assert(made == static_cast<size_t>(outputCount));
  // Were the resampler ever to give fewer (it does not), the rest is silence, not garbage.
  std::fill(output + made, output + outputCount, 0.0f);
  taken.erase(taken.begin(), taken.begin() + static_cast<std::ptrdiff_t>(used));
}
