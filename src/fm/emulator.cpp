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
// A reset that cut a sounding chip off would step the output, and the high-pass would turn
// the sound's vanished offset into a thump. So a reset hands the writes on to a second chip,
// fresh from its own reset behind an output stage of its own, while the first goes on as it
// was for a few milliseconds, faded out after its high-pass. The zeros of the sequence are
// held back from the chip until it is known whether they make a reset (they all come at one
// frame), so the chip that fades out sounds as it did; a sequence broken off, or one that a
// render comes in the middle of, reaches the chip as it was written.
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
// Long enough that the fade has no step and no thump of its own, short enough to be over
// before the new song's first note has grown.
constexpr int resetFadeChipFrames = fmChipRateHz * 5 / 1000;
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
  int sounding = 0;            // the path the writes go to; the other fades out or stands idle
  int fadeChipFramesDone = 0;  // of the other's fade, resetFadeChipFrames when it is over
  FmRateConverter converter;
  int nextResetRegister = firstResetRegister;  // how far a reset sequence has come
  int heldResetZeros = 0;  // the sequence's zeros not yet given to the chip, from 0x01 on
  // Register 0x01's waveform switch and the waveform registers as written, for the core.
  bool waveformsEnabled = false;
  std::array<uint8_t, fmWaveformRegisterCount> waveforms{};
  int64_t renderedFrames = 0;  // output frames
  int64_t chipFrames = 0;      // chip frames, all handed to the converter
  bool resting = false;        // as found at the last grid frame, and no write since
  // One grid step's chip frames: the core's raw sum, through the stage, and the fading path.
  std::vector<float> raw, filtered, fading, converted;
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
  emulator->fadeChipFramesDone = resetFadeChipFrames;
  StartFmRateConverter(emulator->converter, fmChipRateHz, sampleRate);
  // However a grid step falls against the chip's frames, it spans at most these.
  const size_t stepChipFrames =
      static_cast<size_t>(FmChipFramesFor(emulator->converter, restGridFrames) + 2);
  for (std::vector<float>* buffer : {&emulator->raw, &emulator->filtered, &emulator->fading}) {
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

void PassHeldResetZeros(FmEmulator& emulator) {
  for (int i = 0; i < emulator.heldResetZeros; ++i) {
    WriteToCore(emulator, static_cast<uint8_t>(firstResetRegister + i), 0);
  }
  emulator.heldResetZeros = 0;
}

// A silent chip is reset where it stands; a sounding one fades out while the other, reset,
// takes the writes. A fade still running is cut short then: resets come seconds apart.
void ResetChip(FmEmulator& emulator) {
  const EmulatedCore& core = *emulator.core;
  FmChipPath& was = emulator.paths[emulator.sounding];
  if (!core.atRest(was.chip) || !FmOutputStageSettled(was.stage)) {
    emulator.sounding = 1 - emulator.sounding;
    emulator.fadeChipFramesDone = 0;
  }
  FmChipPath& fresh = emulator.paths[emulator.sounding];
  core.reset(fresh.chip);
  StartFmOutputStage(fresh.stage, core.fullVoicePeak, fmChipRateHz);
  emulator.waveformsEnabled = false;
  emulator.waveforms = {};
}

}  // namespace

void FmEmulatorWrite(FmEmulator* emulator, uint8_t reg, uint8_t value) {
  emulator->resting = false;
  if (value == 0 && reg == emulator->nextResetRegister) {
    ++emulator->heldResetZeros;
    if (++emulator->nextResetRegister <= lastResetRegister) return;
    emulator->nextResetRegister = firstResetRegister;
    emulator->heldResetZeros = 0;
    ResetChip(*emulator);
    return;
  }
  PassHeldResetZeros(*emulator);
  if (value == 0 && reg == firstResetRegister) {
    emulator->heldResetZeros = 1;
    emulator->nextResetRegister = firstResetRegister + 1;
    return;
  }
  emulator->nextResetRegister = firstResetRegister;
  WriteToCore(*emulator, reg, value);
}

bool FmEmulatorSounding(const FmEmulator* emulator) {
  return !emulator->resting || !FmOutputStageSettled(emulator->paths[emulator->sounding].stage) ||
         emulator->fadeChipFramesDone < resetFadeChipFrames ||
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

// The path a reset left, on as it was and faded out (a raised cosine), added into filtered.
void AddFadingFrames(FmEmulator& emulator, int count) {
  count = std::min(count, resetFadeChipFrames - emulator.fadeChipFramesDone);
  if (count <= 0) return;
  FmChipPath& path = emulator.paths[1 - emulator.sounding];
  emulator.core->render(path.chip, emulator.raw.data(), count);
  FilterFmOutput(path.stage, emulator.raw.data(), emulator.fading.data(), count);
  for (int f = 0; f < count; ++f) {
    const double done =
        static_cast<double>(emulator.fadeChipFramesDone + f + 1) / (resetFadeChipFrames + 1);
    const double gain = 0.5 + 0.5 * std::cos(std::numbers::pi * done);
    emulator.filtered[f] += static_cast<float>(gain * emulator.fading[f]);
  }
  emulator.fadeChipFramesDone += count;
}

}  // namespace

void FmEmulatorRender(FmEmulator* emulator, int16_t* stereoFrames, int frameCount) {
  PassHeldResetZeros(*emulator);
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
    AddFadingFrames(*emulator, chipCount);
    ConvertFmSamples(emulator->converter, emulator->filtered.data(), chipCount,
                     emulator->converted.data(), segment);
    QuantizeFmOutput(emulator->converted.data(), stereoFrames, segment);
    stereoFrames += 2 * segment;
    frameCount -= segment;
  }
}
