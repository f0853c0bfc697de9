// The emulated YM3812 with its output stage: register writes in, stereo 16-bit frames out,
// on the core the environment or the caller picks.
#pragma once

#include <cstdint>

inline constexpr int fmSampleRate = 44100;

// The emulations of the chip to choose from; the first is the default.
enum class FmCore { Nuked, Mame };
inline constexpr const char* fmCoreVariable = "BOUNCETRON_FM_CORE";

// The core that BOUNCETRON_FM_CORE names ("nuked" or "mame"). Unset or empty: the default;
// any other value: the default, after one line on stderr (once per run).
FmCore FmCoreFromEnvironment();
const char* FmCoreName(FmCore core);

// An emulated YM3812 with its output stage, rendering interleaved stereo 16-bit frames.
struct FmEmulator;
FmEmulator* CreateFmEmulator(int sampleRate);  // the core the environment picks
FmEmulator* CreateFmEmulatorWithCore(FmCore core, int sampleRate);
void DestroyFmEmulator(FmEmulator* emulator);
void FmEmulatorWrite(FmEmulator* emulator, uint8_t reg, uint8_t value);
void FmEmulatorRender(FmEmulator* emulator, int16_t* stereoFrames, int frameCount);
// False while the chip rests and its output is exact silence, rendered without emulating it.
bool FmEmulatorSounding(const FmEmulator* emulator);
