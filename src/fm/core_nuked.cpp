// Nuked OPL3 (as AdPlug ships it) run as a YM3812. The later chip starts in the earlier one's
// mode and keeps its rules but two: it plays the chosen waveform whatever register 0x01 says,
// which the emulator sees to for both cores, and it clips its sum at 16 bits, so the sum is
// read before the clip. It runs at the chip's own rate, the master clock over 72, as the
// emulator asks of both cores.
extern "C" {
#include <adplug/nukedopl.h>
}

#include <array>

#include "fm/cores.h"
#include "fm/emulator.h"

namespace {

constexpr int16_t fadedEnvelope = 0x1FF;  // the envelope's greatest attenuation, 96 dB

struct NukedChip {
  opl3_chip chip{};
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

void* Create(int) {
  auto* nuked = new NukedChip;
  OPL3_Reset(&nuked->chip, fmChipRateHz);
  return nuked;
}

void Destroy(void* chip) {
  delete &Nuked(chip);
}

void Write(void* chip, uint8_t reg, uint8_t value) {
  OPL3_WriteReg(&Nuked(chip).chip, reg, value);
}

void Reset(void* chip) {
  OPL3_Reset(&Nuked(chip).chip, fmChipRateHz);
}

void Render(void* chip, float* mono, int frameCount) {
  NukedChip& nuked = Nuked(chip);
  for (int i = 0; i < frameCount; ++i) mono[i] = static_cast<float>(NextChipSample(nuked));
}

bool AtRest(const void* chip) {
  const NukedChip& nuked = Nuked(chip);
  for (const opl3_slot& slot : nuked.chip.slot) {
    if (slot.key != 0 || slot.eg_rout != fadedEnvelope || slot.out != 0) return false;
  }
  return true;
}

// At rest the chip's samples are all zero, and nothing the emulator reads moves on.
void Skip(void*, int) {}

}  // namespace

const EmulatedCore nukedCore = {
    "nuked", 4084.0, Create, Destroy, Write, Reset, Render, AtRest, Skip,
};
