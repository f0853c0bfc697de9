// The emulated YM3812 with its output stage: register writes in, stereo 16-bit frames out,
// on the core the environment or the caller picks.
#pragma once

#include <cstdint>

// The rate of the sound files written (and asked of a sound device), and the chip's own
// rate, its master clock over 72, at which both cores run before the rate converter.
inline constexpr int fmSampleRate = 44100;
inline constexpr int fmChipRateHz = 49716;

// The emulations of the chip to choose from; the first is the default.
enum class FmCore { Nuked, Mame };
inline constexpr const char* fmCoreVariable = "BOUNCETRON_FM_CORE";

// The core that BOUNCETRON_FM_CORE names ("nuked" or "mame"). Unset or empty: the default;
// any other value: the default, after one line on stderr (once per run).
FmCore FmCoreFromEnvironment();
const char* FmCoreName(FmCore core);

// An emulated YM3812 with its output stage, rendering interleaved stereo 16-bit frames at
// sampleRate (any rate: the chip's own is converted to it).
struct FmEmulator;
FmEmulator* CreateFmEmulator(int sampleRate);  // the core the environment picks
FmEmulator* CreateFmEmulatorWithCore(FmCore core, int sampleRate);
void DestroyFmEmulator(FmEmulator* emulator);
void FmEmulatorWrite(FmEmulator* emulator, uint8_t reg, uint8_t value);
void FmEmulatorRender(FmEmulator* emulator, int16_t* stereoFrames, int frameCount);
// The frames from a write to where it is heard: the rate converter's delay (0 at the chip's
// own rate). A caller that wants a write heard on frame N makes it at frame N minus these.
int FmEmulatorLatencyFrames(const FmEmulator* emulator);
// False while the chip rests and its output is exact silence, rendered without emulating it.
bool FmEmulatorSounding(const FmEmulator* emulator);
