// The FM chip as the machine sees it: timed register writes and their emulation into sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FmRegisterWrite {
  int64_t timeNs = 0;  // host time of the write, nanoseconds since program start
  uint8_t reg = 0;
  uint8_t value = 0;
};

inline constexpr int fmSampleRate = 44100;

// An emulated YM3812, rendering interleaved stereo 16-bit frames.
struct FmEmulator;
FmEmulator* CreateFmEmulator(int sampleRate);
void DestroyFmEmulator(FmEmulator* emulator);
void FmEmulatorWrite(FmEmulator* emulator, uint8_t reg, uint8_t value);
void FmEmulatorRender(FmEmulator* emulator, int16_t* stereoFrames, int frameCount);

// Renders the writes, each at its own sample, from time 0 to endNs, into a 16-bit stereo WAV.
// False, with error "PATH: why", when the file could not be written whole; nothing is left then.
bool RenderFmWritesToWav(const std::vector<FmRegisterWrite>& writes, int64_t endNs,
                         const std::string& path, std::string& error);
bool RenderFmWritesToWav(const std::vector<FmRegisterWrite>& writes, int64_t endNs,
                         const std::string& path);
