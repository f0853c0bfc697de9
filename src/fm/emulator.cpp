// The emulated YM3812 as the rest of the program sees it: one of two cores, picked by
// BOUNCETRON_FM_CORE, in front of it the chip's rules that neither core keeps (register
// 0x01's waveform switch, the game's reset), and after it the one output stage every way
// out shares, at the chip's own rate, then the converter to the output's rate.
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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <numbers>
#include <vector>

#include "fm/cores.h"
#include "fm/output_stage.h"
#include "fm/rate_converter.h"

namespace {
constexpr int restGridFrames = 256;  // output frames: 5.8 ms at 44.1 kHz
constexpr int firstResetRegister = 0x01;
constexpr int lastResetRegister = 0xF4;

// In the order of FmCore.
const EmulatedCore* const emulatedCores[] = {&nukedCore, &mameCore};

const EmulatedCore& EmulatedCoreOf(FmCore core) {
  return *emulatedCores[static_cast<int>(core)];
}
}  // namespace

// One chip of the core and the output stage behind it.
struct FmChipPath {
  void* chip = nullptr;
  FmOutputStage stage;
};

struct FmEmulator {
  const EmulatedCore* core = nullptr;
  std::array<FmChipPath, 2> paths{};
  int sounding = 0;  // the path the writes go to
  FmRateConverter converter;
  int nextResetRegister = firstResetRegister;  // how far a reset sequence has come
  // Register 0x01's waveform switch and the waveform registers as written, for the core.
  bool waveformsEnabled = false;
  std::array<uint8_t, fmWaveformRegisterCount> waveforms{};
  int64_t renderedFrames = 0;  // output frames
  int64_t chipFrames = 0;      // chip frames, all handed to the converter
  bool resting = false;        // as found at the last grid frame, and no write since
  // One grid step's chip frames: the core's raw sum and through the stage.
  std::vector<float> raw, filtered, converted;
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
  for (FmChipPath& path : emulator->paths) {
    path.chip = emulator->core->create(fmChipRateHz);
    StartFmOutputStage(path.stage, emulator->core->fullVoicePeak, fmChipRateHz);
  }
  StartFmRateConverter(emulator->converter, fmChipRateHz, sampleRate);
  // However a grid step falls against the chip's frames, it spans at most these.
  const size_t stepChipFrames =
      static_cast<size_t>(FmChipFramesFor(emulator->converter, restGridFrames) + 2);
  for (std::vector<float>* buffer : {&emulator->raw, &emulator->filtered}) {
    buffer->resize(stepChipFrames);
  }
  emulator->converted.resize(restGridFrames);
  return emulator;
}

void DestroyFmEmulator(FmEmulator* emulator) {
  if (emulator == nullptr) return;
  for (FmChipPath& path : emulator->paths) emulator->core->destroy(path.chip);
  StopFmRateConverter(emulator->converter);
  delete emulator;
}

int FmEmulatorLatencyFrames(const FmEmulator* emulator) {
  return emulator->converter.latencyFrames;
}

namespace {

void* SoundingChip(FmEmulator& emulator) {
  return emulator.paths[emulator.sounding].chip;
}

void WriteWaveform(FmEmulator& emulator, int index) {
  const uint8_t value = emulator.waveformsEnabled ? emulator.waveforms[index] & 0x03 : 0;
  emulator.core->write(SoundingChip(emulator),
                       static_cast<uint8_t>(fmFirstWaveformRegister + index), value);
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
  emulator.core->write(SoundingChip(emulator), reg, value);
}

void ResetChip(FmEmulator& emulator) {
  const EmulatedCore& core = *emulator.core;
  FmChipPath& path = emulator.paths[emulator.sounding];
  core.reset(path.chip);
  emulator.waveformsEnabled = false;
  emulator.waveforms = {};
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
  ResetChip(*emulator);
}

bool FmEmulatorSounding(const FmEmulator* emulator) {
  return !emulator->resting || !FmOutputStageSettled(emulator->paths[emulator->sounding].stage) ||
         !FmRateConverterQuiet(emulator->converter);
}

namespace {

// The sounding path's next chip frames, through its output stage, into filtered.
void MakeSoundingFrames(FmEmulator& emulator, int count) {
  const EmulatedCore& core = *emulator.core;
  FmChipPath& path = emulator.paths[emulator.sounding];
  float* raw = emulator.raw.data();
  float* filtered = emulator.filtered.data();
  if (!emulator.resting) {
    core.render(path.chip, raw, count);
    FilterFmOutput(path.stage, raw, filtered, count);
  } else {
    core.skip(path.chip, count);
    if (FmOutputStageSettled(path.stage)) {
      std::fill(filtered, filtered + count, 0.0f);
    } else {
      std::fill(raw, raw + count, 0.0f);
      FilterFmOutput(path.stage, raw, filtered, count);
    }
  }
}

}  // namespace

void FmEmulatorRender(FmEmulator* emulator, int16_t* stereoFrames, int frameCount) {
  const EmulatedCore& core = *emulator->core;
  while (frameCount > 0) {
    const int intoGrid = static_cast<int>(emulator->renderedFrames % restGridFrames);
    if (intoGrid == 0) {
      FmChipPath& path = emulator->paths[emulator->sounding];
      SettleFmOutputStage(path.stage);
      emulator->resting = core.atRest(path.chip);
    }
    const int segment = std::min(frameCount, restGridFrames - intoGrid);
    emulator->renderedFrames += segment;
    const int64_t chipFramesDue = FmChipFramesFor(emulator->converter, emulator->renderedFrames);
    const int chipCount = static_cast<int>(chipFramesDue - emulator->chipFrames);
    emulator->chipFrames = chipFramesDue;
    MakeSoundingFrames(*emulator, chipCount);
    ConvertFmSamples(emulator->converter, emulator->filtered.data(), chipCount,
                     emulator->converted.data(), segment);
    QuantizeFmOutput(emulator->converted.data(), stereoFrames, segment);
    stereoFrames += 2 * segment;
    frameCount -= segment;
  }
}
