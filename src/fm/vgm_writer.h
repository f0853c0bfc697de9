// VGM 1.51 files of a run's register writes for a YM3812, so that players outside the game
// (AdPlug among them) can play what the game would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fm/register_write.h"

inline constexpr int vgmSampleRate = 44100;
inline constexpr uint32_t vgmYm3812ClockHz = 3579545;
// AdPlug's VGM player skips a lone wait shorter than this, so shorter gaps are gathered.
inline constexpr int64_t shortestVgmWaitSamples = 40;

// Where a player goes back to at the end of the data: the write writes[firstWrite], no earlier
// than startNs, to the end.
struct VgmLoop {
  size_t firstWrite = 0;
  int64_t startNs = 0;
};

// The writes (times from 0) and the silence after them up to endNs, with a loop when one is
// given. Every wait is at least shortestVgmWaitSamples long except possibly the last ones
// before the loop point and the end, and the waits add up to endNs exactly.
std::vector<uint8_t> EncodeVgm(const std::vector<FmRegisterWrite>& writes, int64_t endNs,
                               const VgmLoop* loop = nullptr);

int64_t VgmSampleAt(int64_t timeNs);
