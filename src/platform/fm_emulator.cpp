// The emulated YM3812: AdPlug's CEmuopl (MAME's YM3812 core) set to a single OPL2, so
// the waveform-select enable bit of 0x01 is honoured and pitch matches the real chip.
// One core clips its sum at 16 bits, and four full-level voices already reach that, so the
// nine channels are spread over three cores of three channels each and mixed here, scaled so
// that nine voices at full level just fit.
#include <adplug/emuopl.h>

#include <algorithm>
#include <array>
#include <memory>

#include "platform/fm_output.h"

namespace {
constexpr int coreCount = 3;  // cores of three chip channels each
// One voice swings from -8192 to 8191, so nine of them in step span 9 * 8192 each way.
constexpr int64_t mixNumerator = 32767;
constexpr int64_t mixDenominator = 9 * 8192;
constexpr uint8_t rhythmRegister = 0xBD;
constexpr int renderChunkFrames = 1024;
}  // namespace

struct FmEmulator {
  std::array<std::unique_ptr<CEmuopl>, coreCount> cores;
  std::array<std::array<short, renderChunkFrames>, coreCount> coreSamples;
};

FmEmulator* CreateFmEmulator(int sampleRate) {
  auto* emulator = new FmEmulator;
  for (auto& core : emulator->cores) {
    core = std::make_unique<CEmuopl>(sampleRate, true, false);
    // Without this the core is a dual chip at half level that plays every waveform.
    core->settype(Copl::TYPE_OPL2);
    core->init();
  }
  return emulator;
}

void DestroyFmEmulator(FmEmulator* emulator) {
  delete emulator;
}

namespace {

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

}  // namespace

void FmEmulatorWrite(FmEmulator* emulator, uint8_t reg, uint8_t value) {
  const int owner = OwningCore(reg);
  if (owner >= 0) {
    emulator->cores[owner]->write(reg, value);
    return;
  }
  for (int i = 0; i < coreCount; ++i) {
    uint8_t coreValue = value;
    // The percussion voices live on channels 6 to 8, in the last core; the others take
    // only the depth bits of the rhythm register.
    if (reg == rhythmRegister && i != coreCount - 1) coreValue &= 0xC0;
    emulator->cores[i]->write(reg, coreValue);
  }
}

void FmEmulatorRender(FmEmulator* emulator, int16_t* stereoFrames, int frameCount) {
  // Rendered in chunks of a fixed size, so the audio thread never allocates.
  while (frameCount > 0) {
    const int chunk = std::min(frameCount, renderChunkFrames);
    for (int i = 0; i < coreCount; ++i) {
      emulator->cores[i]->update(emulator->coreSamples[i].data(), chunk);
    }
    for (int f = 0; f < chunk; ++f) {
      int64_t sum = 0;
      for (int i = 0; i < coreCount; ++i) sum += emulator->coreSamples[i][f];
      const int64_t mixed = std::clamp<int64_t>(sum * mixNumerator / mixDenominator, -32768, 32767);
      stereoFrames[2 * f] = static_cast<int16_t>(mixed);
      stereoFrames[2 * f + 1] = static_cast<int16_t>(mixed);
    }
    stereoFrames += 2 * chunk;
    frameCount -= chunk;
  }
}
