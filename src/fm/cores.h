// The two emulations of the YM3812 behind the emulator (emulator.cpp): each takes the
// chip's register writes and gives its raw mono sum, unclipped, at the output's sample rate.
#pragma once

#include <cstdint>

// Nuked OPL3, modelled on the chip's die and exact to the sample, run as a YM3812: the
// waveform-enable bit of 0x01 is kept here, the later chip's extra waveforms and stereo are
// never reached, and the sum is taken before the later chip's 16-bit clip.
struct NukedCore;
NukedCore* CreateNukedCore(int sampleRate);
void DestroyNukedCore(NukedCore* core);
void NukedCoreWrite(NukedCore* core, uint8_t reg, uint8_t value);
// Back to the state of power-on, registers and envelopes alike.
void NukedCoreReset(NukedCore* core);
void NukedCoreRender(NukedCore* core, float* mono, int frameCount);
// Every operator keyed off and fully faded: the chip gives exact zeros until the next write.
bool NukedCoreAtRest(const NukedCore* core);
// Passes frames at rest without emulating them, keeping the output's grid of samples.
void NukedCoreSkip(NukedCore* core, int frameCount);
inline constexpr double nukedFullVoicePeak = 4084.0;  // one carrier at full level

// MAME's YM3812 core as AdPlug ships it, as three chips of three channels each (one chip
// clips its sum at 16 bits, which four full voices reach), with its key-off fault mended.
struct MameCore;
MameCore* CreateMameCore(int sampleRate);
void DestroyMameCore(MameCore* core);
void MameCoreWrite(MameCore* core, uint8_t reg, uint8_t value);
void MameCoreReset(MameCore* core);
void MameCoreRender(MameCore* core, float* mono, int frameCount);
bool MameCoreAtRest(const MameCore* core);
inline constexpr double mameFullVoicePeak = 8191.0;
