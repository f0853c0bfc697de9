// The emulated YM3812 as the rest of the program sees it: one of two cores, picked by
// BOUNCETRON_FM_CORE, and after it the one output stage every way out shares.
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

#include "fm/cores.h"
#include "fm/output_stage.h"

namespace {
constexpr int restGridFrames = 256;  // 5.8 ms at 44.1 kHz
constexpr int firstResetRegister = 0x01;
constexpr int lastResetRegister = 0xF4;
}  // namespace

struct FmEmulator {
  FmCore core = FmCore::Nuked;
  NukedCore* nuked = nullptr;
  MameCore* mame = nullptr;
  FmOutputStage stage;
  int nextResetRegister = firstResetRegister;  // how far a reset sequence has come
  int64_t renderedFrames = 0;
  bool resting = false;  // as found at the last grid frame, and no write since
  std::array<float, restGridFrames> raw{};
};

const char* FmCoreName(FmCore core) {
  return core == FmCore::Mame ? "mame" : "nuked";
}

FmCore FmCoreFromEnvironment() {
  const char* name = std::getenv(fmCoreVariable);
  if (name == nullptr || *name == '\0' || std::strcmp(name, "nuked") == 0) return FmCore::Nuked;
  if (std::strcmp(name, "mame") == 0) return FmCore::Mame;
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
  emulator->core = core;
  if (core == FmCore::Mame) {
    emulator->mame = CreateMameCore(sampleRate);
    StartFmOutputStage(emulator->stage, mameFullVoicePeak, sampleRate);
  } else {
    emulator->nuked = CreateNukedCore(sampleRate);
    StartFmOutputStage(emulator->stage, nukedFullVoicePeak, sampleRate);
  }
  return emulator;
}

void DestroyFmEmulator(FmEmulator* emulator) {
  if (emulator == nullptr) return;
  if (emulator->mame != nullptr) DestroyMameCore(emulator->mame);
  if (emulator->nuked != nullptr) DestroyNukedCore(emulator->nuked);
  delete emulator;
}

void FmEmulatorWrite(FmEmulator* emulator, uint8_t reg, uint8_t value) {
  emulator->resting = false;
  if (emulator->mame != nullptr) {
    MameCoreWrite(emulator->mame, reg, value);
  } else {
    NukedCoreWrite(emulator->nuked, reg, value);
  }
  if (value != 0 || reg != emulator->nextResetRegister) {
    emulator->nextResetRegister =
        value == 0 && reg == firstResetRegister ? firstResetRegister + 1 : firstResetRegister;
    return;
  }
  if (++emulator->nextResetRegister <= lastResetRegister) return;
  emulator->nextResetRegister = firstResetRegister;
  if (emulator->mame != nullptr) {
    MameCoreReset(emulator->mame);
  } else {
    NukedCoreReset(emulator->nuked);
  }
}

namespace {

bool ChipAtRest(const FmEmulator& emulator) {
  return emulator.mame != nullptr ? MameCoreAtRest(emulator.mame) : NukedCoreAtRest(emulator.nuked);
}

}  // namespace

bool FmEmulatorSounding(const FmEmulator* emulator) {
  return !emulator->resting || !FmOutputStageSettled(emulator->stage);
}

void FmEmulatorRender(FmEmulator* emulator, int16_t* stereoFrames, int frameCount) {
  while (frameCount > 0) {
    const int intoGrid = static_cast<int>(emulator->renderedFrames % restGridFrames);
    if (intoGrid == 0) {
      SettleFmOutputStage(emulator->stage);
      emulator->resting = ChipAtRest(*emulator);
    }
    const int segment = std::min(frameCount, restGridFrames - intoGrid);
    float* raw = emulator->raw.data();
    if (!emulator->resting) {
      if (emulator->mame != nullptr) {
        MameCoreRender(emulator->mame, raw, segment);
      } else {
        NukedCoreRender(emulator->nuked, raw, segment);
      }
      RunFmOutputStage(emulator->stage, raw, stereoFrames, segment);
    } else {
      if (emulator->nuked != nullptr) NukedCoreSkip(emulator->nuked, segment);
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
