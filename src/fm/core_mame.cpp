// MAME's YM3812 core as AdPlug ships it (the one its CEmuopl wraps), made to keep the chip's
// rules where it does not:
// - One core clips its sum at 16 bits and four full voices reach that, so the nine channels
//   are spread over three cores of three channels each and summed here.
// - An operator keyed off while its attack has not yet begun to rise (attack rate 0) is
//   jumped to full level by the core, where the chip leaves it silent; such an operator is
//   put back to rest at its key-off.
// - The cores' own handling of register 0x01 never matters: they are set to take every
//   waveform, and the emulator gives them the waveform registers as the chip would play them.
extern "C" {
#include <adplug/fmopl.h>
}

#include <algorithm>
#include <array>

#include "fm/cores.h"

namespace {
constexpr int coreCount = 3;  // cores of three chip channels each
constexpr int chipChannels = 9;
constexpr int masterClockHz = 3579545;
constexpr uint8_t rhythmRegister = 0xBD;
constexpr uint8_t firstKeyRegister = 0xB0;
constexpr uint8_t keyOnBit = 0x20;
constexpr int renderChunkFrames = 1024;

struct EnvelopeState {
  uint8_t evm = 0;
  int32_t evc = 0, eve = 0, evs = 0;
};

struct MameChip {
  std::array<FM_OPL*, coreCount> cores{};
  std::array<bool, chipChannels> keyedOn{};
  EnvelopeState rest;  // an operator's envelope at rest, as a freshly reset core holds it
  std::array<int16_t, renderChunkFrames> coreSamples{};
};

MameChip& Mame(void* chip) {
  return *static_cast<MameChip*>(chip);
}

const MameChip& Mame(const void* chip) {
  return *static_cast<const MameChip*>(chip);
}

void WriteCore(FM_OPL* core, uint8_t reg, uint8_t value) {
  OPLWrite(core, 0, reg);
  OPLWrite(core, 1, value);
}

// The core that owns a register's channel, or -1 for the registers every core shares.
int OwningCore(uint8_t reg) {
  const int group = reg & 0xE0;
  const int low = reg & 0x1F;
  const bool operatorGroup = (group >= 0x20 && group <= 0x80) || group == 0xE0;
  if (operatorGroup) {
    // Operators 0..5 of each row of eight belong to chip channels 3 * row .. 3 * row + 2.
    if (low < 0x16 && (low & 7) < 6) return low >> 3;
    return -1;
  }
  if (reg >= 0xA0 && reg <= 0xC8 && (reg & 0x0F) <= 8) return (reg & 0x0F) / 3;
  return -1;
}

void WriteShared(MameChip& mame, uint8_t reg, uint8_t value) {
  for (int i = 0; i < coreCount; ++i) {
    uint8_t coreValue = value;
    // The percussion voices live on channels 6 to 8, in the last core; the others take
    // only the depth bits of the rhythm register.
    if (reg == rhythmRegister && i != coreCount - 1) coreValue &= 0xC0;
    WriteCore(mame.cores[i], reg, coreValue);
  }
}

// A key write of a chip channel, with the silent attack kept silent through its key-off.
void WriteKey(MameChip& mame, int channel, uint8_t value) {
  FM_OPL* core = mame.cores[channel / 3];
  OPL_SLOT* slots = core->P_CH[channel].SLOT;
  const bool keyOff = mame.keyedOn[channel] && (value & keyOnBit) == 0;
  mame.keyedOn[channel] = (value & keyOnBit) != 0;
  // The envelope counter still at its very start: an attack that has not risen at all.
  const bool unrisen[2] = {slots[0].evc == 0, slots[1].evc == 0};
  WriteCore(core, static_cast<uint8_t>(firstKeyRegister + channel), value);
  if (!keyOff) return;
  for (int s = 0; s < 2; ++s) {
    if (!unrisen[s]) continue;
    slots[s].evm = mame.rest.evm;
    slots[s].evc = mame.rest.evc;
    slots[s].eve = mame.rest.eve;
    slots[s].evs = mame.rest.evs;
  }
}

void Reset(void* chip) {
  MameChip& mame = Mame(chip);
  for (FM_OPL* core : mame.cores) {
    OPLResetChip(core);
    // The cores always take waveforms; which one sounds is decided by the emulator.
    WriteCore(core, fmTestRegister, fmWaveformEnableBit);
  }
  mame.keyedOn = {};
}

void* Create(int sampleRate) {
  auto* mame = new MameChip;
  for (FM_OPL*& core : mame->cores) core = OPLCreate(OPL_TYPE_YM3812, masterClockHz, sampleRate);
  Reset(mame);
  const OPL_SLOT& fresh = mame->cores[0]->P_CH[0].SLOT[0];
  mame->rest = EnvelopeState{fresh.evm, fresh.evc, fresh.eve, fresh.evs};
  return mame;
}

void Destroy(void* chip) {
  MameChip* mame = &Mame(chip);
  for (FM_OPL* core : mame->cores) OPLDestroy(core);
  delete mame;
}

void Write(void* chip, uint8_t reg, uint8_t value) {
  MameChip& mame = Mame(chip);
  if (reg >= firstKeyRegister && reg < firstKeyRegister + chipChannels) {
    WriteKey(mame, reg - firstKeyRegister, value);
    return;
  }
  const int owner = OwningCore(reg);
  if (owner >= 0) {
    WriteCore(mame.cores[owner], reg, value);
  } else {
    WriteShared(mame, reg, value);
  }
}

void Render(void* chip, float* mono, int frameCount) {
  MameChip& mame = Mame(chip);
  while (frameCount > 0) {
    const int chunk = std::min(frameCount, renderChunkFrames);
    std::fill(mono, mono + chunk, 0.0f);
    for (FM_OPL* core : mame.cores) {
      YM3812UpdateOne(core, mame.coreSamples.data(), chunk);
      for (int f = 0; f < chunk; ++f) mono[f] += mame.coreSamples[f];
    }
    mono += chunk;
    frameCount -= chunk;
  }
}

bool AtRest(const void* chip) {
  const MameChip& mame = Mame(chip);
  for (int channel = 0; channel < chipChannels; ++channel) {
    if (mame.keyedOn[channel]) return false;
  }
  for (const FM_OPL* core : mame.cores) {
    for (int channel = 0; channel < chipChannels; ++channel) {
      for (const OPL_SLOT& slot : core->P_CH[channel].SLOT) {
        if (slot.evc != mame.rest.evc) return false;
      }
    }
  }
  return true;
}

// The cores make their samples as they are asked, with no grid of their own to keep:
// at rest they are left as they are, and resume where they stood.
void Skip(void*, int) {}

}  // namespace

const EmulatedCore mameCore = {
    "mame", 8191.0, Create, Destroy, Write, Reset, Render, AtRest, Skip,
};
