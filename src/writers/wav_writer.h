// 16-bit PCM WAV files written a piece at a time: the header first with a placeholder
// size, then the frames, then the sizes filled in when the file is finished.
#pragma once

#include <cstdint>
#include <string>

#include "writers/tool_files.h"

struct WavWriter {
  OutputFile file;  // the target is replaced only once the file is finished whole
  int sampleRate = 0;
  int channelCount = 0;
  uint32_t dataBytes = 0;
  bool failed = false;
  std::string error;  // "PATH: why" once something failed
};

inline constexpr int wavHeaderBytes = 44;
// The header of a 16-bit PCM file whose data chunk holds dataBytes, for writers that keep their
// own file (the window's recordings, which must be finished from outside after a crash).
void EncodeWavHeader(uint8_t (&header)[wavHeaderBytes], int sampleRate, int channelCount,
                     uint32_t dataBytes);

// Largest data chunk a WAV's 32-bit sizes can describe.
inline constexpr uint32_t wavMaxDataBytes = 0xFFFFFFFFu - 36u;

bool OpenWav(WavWriter& wav, const std::string& path, int sampleRate, int channelCount);
// Interleaved frames; false once the file cannot take more (a write failed or it is full).
bool WriteWavFrames(WavWriter& wav, const int16_t* frames, int frameCount);
// Fills in the sizes and closes the file; false when anything went wrong on the way, with
// wav.error saying what. After a failure nothing of the file is left.
bool CloseWav(WavWriter& wav);
