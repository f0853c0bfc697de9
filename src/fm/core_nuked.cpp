// Nuked OPL3 (as AdPlug ships it) run as a YM3812. The later chip starts in the earlier one's
// mode and keeps its rules but two: it plays the chosen waveform whatever register 0x01 says,
// and it clips its sum at 16 bits. So the waveform registers are kept here and the chip is
// given sine until 0x01 enables them, and the sum is read before the clip. The chip runs at
// its own rate, the master clock over 72; its samples are carried to the output's rate by
// straight-line interpolation.
extern "C" {
#include <adplug/nukedopl.h>
}

#include <array>

#include "fm/cores.h"

namespace {
constexpr uint32_t chipRateHz = 49716;
constexpr uint8_t testRegister = 0x01;
constexpr uint8_t waveformEnableBit = 0x20;
constexpr uint8_t firstWaveformRegister = 0xE0;
constexpr int waveformRegisterCount = 0x16;
constexpr int16_t fadedEnvelope = 0x1FF;  // the envelope's greatest attenuation, 96 dB
}  // namespace

struct NukedCore {
  opl3_chip chip{};
  uint32_t sampleRate = 0;
  bool waveformsEnabled = false;
  std::array<uint8_t, waveformRegisterCount> waveforms{};
  // The chip's samples on either side of the next output frame, and where that frame falls
  // between them, in 1 / sampleRate of a chip sample.
  int32_t earlier = 0;
  int32_t later = 0;
  uint32_t fraction = 0;
};

namespace {

int32_t NextChipSample(NukedCore& core) {
  int16_t stereo[2];
  OPL3_Generate(&core.chip, stereo);
  // The left sum of the sample just made, before the clip to 16 bits.
  return core.chip.mixbuff[0];
}

void WriteWaveform(NukedCore& core, int index) {
  const uint8_t value = core.waveformsEnabled ? core.waveforms[index] & 0x03 : 0;
  OPL3_WriteReg(&core.chip, static_cast<uint16_t>(firstWaveformRegister + index), value);
}

}  // namespace

NukedCore* CreateNukedCore(int sampleRate) {
  auto* core = new NukedCore;
  core->sampleRate = static_cast<uint32_t>(sampleRate);
  OPL3_Reset(&core->chip, chipRateHz);
  return core;
}

void DestroyNukedCore(NukedCore* core) {
  delete core;
}

void NukedCoreWrite(NukedCore* core, uint8_t reg, uint8_t value) {
  if (reg == testRegister) {
    const bool enabled = (value & waveformEnableBit) != 0;
    if (enabled != core->waveformsEnabled) {
      core->waveformsEnabled = enabled;
      for (int i = 0; i < waveformRegisterCount; ++i) WriteWaveform(*core, i);
    }
    return;
  }
  if (reg >= firstWaveformRegister && reg < firstWaveformRegister + waveformRegisterCount) {
    core->waveforms[reg - firstWaveformRegister] = value;
    WriteWaveform(*core, reg - firstWaveformRegister);
    return;
  }
  OPL3_WriteReg(&core->chip, reg, value);
}

void NukedCoreReset(NukedCore* core) {
  OPL3_Reset(&core->chip, chipRateHz);
  core->waveformsEnabled = false;
  core->waveforms = {};
}

void NukedCoreRender(NukedCore* core, float* mono, int frameCount) {
  const int64_t rate = core->sampleRate;
  for (int i = 0; i < frameCount; ++i) {
    while (core->fraction >= rate) {
      core->fraction -= static_cast<uint32_t>(rate);
      core->earlier = core->later;
      core->later = NextChipSample(*core);
    }
    const int64_t weighted = core->earlier * (rate - core->fraction) +
                             static_cast<int64_t>(core->later) * core->fraction;
    mono[i] = static_cast<float>(static_cast<double>(weighted) / static_cast<double>(rate));
    core->fraction += chipRateHz;
  }
}

bool NukedCoreAtRest(const NukedCore* core) {
  if (core->earlier != 0 || core->later != 0) return false;
  for (const opl3_slot& slot : core->chip.slot) {
    if (slot.key != 0 || slot.eg_rout != fadedEnvelope || slot.out != 0) return false;
  }
  return true;
}

void NukedCoreSkip(NukedCore* core, int frameCount) {
  if (frameCount <= 0) return;
  // The chip samples these frames would have used are all zero; only the grid moves on,
  // just as frameCount passes of the render loop would move it.
  const uint64_t rate = core->sampleRate;
  const uint64_t start = core->fraction % rate;
  core->fraction = static_cast<uint32_t>(
      (start + static_cast<uint64_t>(frameCount - 1) * chipRateHz) % rate + chipRateHz);
}
