// The two emulations of the YM3812 behind the emulator (emulator.cpp), both seen through
// one record of functions: each takes register writes and gives its raw mono sum, unclipped.
#pragma once

#include <cstdint>

// Register 0x01, with its bit that lets the operators play waveforms other than sine, and
// the waveform registers, 0xE0 onwards with a gap after each row's six operators.
inline constexpr uint8_t fmTestRegister = 0x01;
inline constexpr uint8_t fmWaveformEnableBit = 0x20;
inline constexpr uint8_t fmFirstWaveformRegister = 0xE0;
inline constexpr int fmWaveformRegisterCount = 0x16;

// What the emulator asks of a core. A chip is the core's own state, opaque to the emulator.
// Neither core is trusted with register 0x01: the emulator keeps it and the waveform
// registers itself, never passes 0x01 on, and writes each waveform register as the chip
// would play it, sine until 0x01 enables the others.
struct EmulatedCore {
  const char* name;      // as BOUNCETRON_FM_CORE names it
  double fullVoicePeak;  // the raw sum of one carrier at full level
  void* (*create)(int sampleRate);
  void (*destroy)(void* chip);
  void (*write)(void* chip, uint8_t reg, uint8_t value);
  // Back to the state of power-on, registers and envelopes alike.
  void (*reset)(void* chip);
  void (*render)(void* chip, float* mono, int frameCount);
  // Every operator keyed off and fully faded: the chip gives exact zeros until the next write.
  bool (*atRest)(const void* chip);
  // Passes frames at rest without emulating them.
  void (*skip)(void* chip, int frameCount);
};

// Nuked OPL3, modelled on the chip's die and exact to the sample, run as a YM3812: the later
// chip's extra waveforms and stereo are never reached, and the sum is taken before its
// 16-bit clip.
extern const EmulatedCore nukedCore;

// MAME's YM3812 core as AdPlug ships it, as three chips of three channels each (one chip
// clips its sum at 16 bits, which four full voices reach), with its key-off fault mended.
extern const EmulatedCore mameCore;
