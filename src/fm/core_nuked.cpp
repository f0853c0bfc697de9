// Nuked OPL3 (as AdPlug ships it) run as a YM3812. The later chip starts in the earlier one's
// mode and keeps its rules but two: it plays the chosen waveform whatever register 0x01 says,
// which the emulator sees to for both cores, and it clips its sum at 16 bits, so the sum is
// read before the clip. The chip runs at its own rate, the master clock over 72; its samples
// are carried to the output's rate by straight-line interpolation.
extern "C" {
#include <adplug/nukedopl.h>
}

#include <array>

#include "fm/cores.h"

namespace {

constexpr uint32_t chipRateHz = 49716;
constexpr int16_t fadedEnvelope = 0x1FF;  // the envelope's greatest attenuation, 96 dB

struct NukedChip {
  opl3_chip chip{};
  uint32_t sampleRate = 0;
  // The chip's samples on either side of the next output frame, and where that frame falls
  // between them, in 1 / sampleRate of a chip sample.
  int32_t earlier = 0;
  int32_t later = 0;
  uint32_t fraction = 0;
};

NukedChip& Nuked(void* chip) {
  return *static_cast<NukedChip*>(chip);
}

const NukedChip& Nuked(const void* chip) {
  return *static_cast<const NukedChip*>(chip);
}

int32_t NextChipSample(NukedChip& nuked) {
  int16_t stereo[2];
  OPL3_Generate(&nuked.chip, stereo);
  // The left sum of the sample just made, before the clip to 16 bits.
  return nuked.chip.mixbuff[0];
}

void* Create(int sampleRate) {
  auto* nuked = new NukedChip;
  nuked->sampleRate = static_cast<uint32_t>(sampleRate);
  OPL3_Reset(&nuked->chip, chipRateHz);
  return nuked;
}

void Destroy(void* chip) {
  delete &Nuked(chip);
}

void Write(void* chip, uint8_t reg, uint8_t value) {
  OPL3_WriteReg(&Nuked(chip).chip, reg, value);
}

void Reset(void* chip) {
  OPL3_Reset(&Nuked(chip).chip, chipRateHz);
}

void Render(void* chip, float* mono, int frameCount) {
  NukedChip& nuked = Nuked(chip);
  const int64_t rate = nuked.sampleRate;
  for (int i = 0; i < frameCount; ++i) {
    while (nuked.fraction >= rate) {
      nuked.fraction -= static_cast<uint32_t>(rate);
      nuked.earlier = nuked.later;
      nuked.later = NextChipSample(nuked);
    }
    const int64_t weighted = nuked.earlier * (rate - nuked.fraction) +
                             static_cast<int64_t>(nuked.later) * nuked.fraction;
    mono[i] = static_cast<float>(static_cast<double>(weighted) / static_cast<double>(rate));
    nuked.fraction += chipRateHz;
  }
}

bool AtRest(const void* chip) {
  const NukedChip& nuked = Nuked(chip);
  if (nuked.earlier != 0 || nuked.later != 0) return false;
  for (const opl3_slot& slot : nuked.chip.slot) {
    if (slot.key != 0 || slot.eg_rout != fadedEnvelope || slot.out != 0) return false;
  }
  return true;
}

// The chip samples these frames would have used are all zero; only the grid moves on, just
// as frameCount passes of the render loop would move it, so the output keeps its samples.
void Skip(void* chip, int frameCount) {
  if (frameCount <= 0) return;
  NukedChip& nuked = Nuked(chip);
  const uint64_t rate = nuked.sampleRate;
  const uint64_t start = nuked.fraction % rate;
  nuked.fraction = static_cast<uint32_t>(
      (start + static_cast<uint64_t>(frameCount - 1) * chipRateHz) % rate + chipRateHz);
}

}  // namespace

const EmulatedCore nukedCore = {
    "nuked", 4084.0, Create, Destroy, Write, Reset, Render, AtRest, Skip,
};
