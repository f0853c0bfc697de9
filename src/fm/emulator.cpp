// The emulated YM3812 as the rest of the program sees it: one of two cores, picked by
// BOUNCETRON_FM_CORE, in front of it the chip's rules that neither core keeps (register
// 0x01's waveform switch, the game's reset), and after it the one output stage every way
// out shares.
//
// The game resets the chip by writing 0 to every register from 0x01 to 0xF4, and counts on
// that to silence it. Registers alone do not: a note still ringing when its release rate is
// set to 0 holds its level for ever, and the chip's key-on starts an attack from the level
// an envelope already has, so with attack rate 0 a later key-on sounds the old level again.
// So that whole sequence is taken as what the game means by it, the chip's reset.
//
// A chip whose every voice is at rest gives exact silence until it is written again, so
// then it is not emulated at all: the output stage passes zeros, and the first write after
// the rest is heard on its own sample as ever. Whether the chip rests is asked only on a
// fixed grid of stream frames, and a write ends the rest at once: so the sound depends on
// the writes and their frames alone, never on the sizes of the buffers it is rendered in.
#include "fm/emulator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "fm/cores.h"
#include "fm/output_stage.h"

namespace {
constexpr int restGridFrames = 256;  // 5.8 ms at 44.1 kHz
constexpr int firstResetRegister = 0x01;
constexpr int lastResetRegister = 0xF4;

// In the order of FmCore.
const EmulatedCore* const emulatedCores[] = {&nukedCore, &mameCore};

const EmulatedCore& EmulatedCoreOf(FmCore core) {
  return *emulatedCores[static_cast<int>(core)];
}
}  // namespace

struct FmEmulator {
  const EmulatedCore* core = nullptr;
  void* chip = nullptr;
  FmOutputStage stage;
  int nextResetRegister = firstResetRegister;  // how far a reset sequence has come
  // Register 0x01's waveform switch and the waveform registers as written, for the core.
  bool waveformsEnabled = false;
  std::array<uint8_t, fmWaveformRegisterCount> waveforms{};
  int64_t renderedFrames = 0;
  bool resting = false;  // as found at the last grid frame, and no write since
  std::array<float, restGridFrames> raw{};
};

const char* FmCoreName(FmCore core) {
  return EmulatedCoreOf(core).name;
}

FmCore FmCoreFromEnvironment() {
  const char* name = std::getenv(fmCoreVariable);
  if (name == nullptr || *name == '\0') return FmCore::Nuked;
  for (size_t i = 0; i < std::size(emulatedCores); ++i) {
    if (std::strcmp(name, emulatedCores[i]->name) == 0) return static_cast<FmCore>(i);
  }
  static std::atomic<bool> told{false};
  if (!told.exchange(true)) {
    std::fprintf(stderr, "%s: %s=%s is not a core (nuked or mame); using %s\n",
                 program_invocation_short_name, fmCoreVariable, name, FmCoreName(FmCore::Nuked));
  }
  return FmCore::Nuked;
}

FmEmulator* CreateFmEmulator(int sampleRate) {
  return CreateFmEmulatorWithCore(FmCoreFromEnvironment(), sampleRate);
}

FmEmulator* CreateFmEmulatorWithCore(FmCore core, int sampleRate) {
  auto* emulator = new FmEmulator;
  emulator->core = &EmulatedCoreOf(core);
  emulator->chip = emulator->core->create(sampleRate);
  StartFmOutputStage(emulator->stage, emulator->core->fullVoicePeak, sampleRate);
  return emulator;
}

void DestroyFmEmulator(FmEmulator* emulator) {
  if (emulator == nullptr) return;
  emulator->core->destroy(emulator->chip);
  delete emulator;
}

namespace {

void WriteWaveform(FmEmulator& emulator, int index) {
  const uint8_t value = emulator.waveformsEnabled ? emulator.waveforms[index] & 0x03 : 0;
  emulator.core->write(emulator.chip, static_cast<uint8_t>(fmFirstWaveformRegister + index), value);
}

// Both cores would play the chosen waveforms whatever register 0x01 says; the chip plays
// sine until 0x01 enables them.
void WriteToCore(FmEmulator& emulator, uint8_t reg, uint8_t value) {
  if (reg == fmTestRegister) {
    const bool enabled = (value & fmWaveformEnableBit) != 0;
    if (enabled != emulator.waveformsEnabled) {
      emulator.waveformsEnabled = enabled;
      for (int i = 0; i < fmWaveformRegisterCount; ++i) WriteWaveform(emulator, i);
    }
    return;
  }
  if (reg >= fmFirstWaveformRegister && reg < fmFirstWaveformRegister + fmWaveformRegisterCount) {
    emulator.waveforms[reg - fmFirstWaveformRegister] = value;
    WriteWaveform(emulator, reg - fmFirstWaveformRegister);
    return;
  }
  emulator.core->write(emulator.chip, reg, value);
}

}  // namespace

void FmEmulatorWrite(FmEmulator* emulator, uint8_t reg, uint8_t value) {
  emulator->resting = false;
  WriteToCore(*emulator, reg, value);
  if (value != 0 || reg != emulator->nextResetRegister) {
    emulator->nextResetRegister =
        value == 0 && reg == firstResetRegister ? firstResetRegister + 1 : firstResetRegister;
    return;
  }
  if (++emulator->nextResetRegister <= lastResetRegister) return;
  emulator->nextResetRegister = firstResetRegister;
  emulator->core->reset(emulator->chip);
  emulator->waveformsEnabled = false;
  emulator->waveforms = {};
}

bool FmEmulatorSounding(const FmEmulator* emulator) {
  return !emulator->resting || !FmOutputStageSettled(emulator->stage);
}

void FmEmulatorRender(FmEmulator* emulator, int16_t* stereoFrames, int frameCount) {
  const EmulatedCore& core = *emulator->core;
  while (frameCount > 0) {
    const int intoGrid = static_cast<int>(emulator->renderedFrames % restGridFrames);
    if (intoGrid == 0) {
      SettleFmOutputStage(emulator->stage);
      emulator->resting = core.atRest(emulator->chip);
    }
    const int segment = std::min(frameCount, restGridFrames - intoGrid);
    float* raw = emulator->raw.data();
    if (!emulator->resting) {
      core.render(emulator->chip, raw, segment);
      RunFmOutputStage(emulator->stage, raw, stereoFrames, segment);
    } else {
      core.skip(emulator->chip, segment);
      if (FmOutputStageSettled(emulator->stage)) {
        std::memset(stereoFrames, 0, sizeof(int16_t) * 2 * static_cast<size_t>(segment));
      } else {
        std::fill(raw, raw + segment, 0.0f);
        RunFmOutputStage(emulator->stage, raw, stereoFrames, segment);
      }
    }
    emulator->renderedFrames += segment;
    stereoFrames += 2 * segment;
    frameCount -= segment;
  }
}
