// VGM 1.51 files of a run's register writes for a YM3812, so that players outside the game
// (AdPlug among them) can play what the game would.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/fm_output.h"

inline constexpr int vgmSampleRate = 44100;
inline constexpr uint32_t vgmYm3812ClockHz = 3579545;
// AdPlug's VGM player skips a lone wait shorter than this, so shorter gaps are gathered.
inline constexpr int64_t shortestVgmWaitSamples = 40;

// The writes (times from 0) and the silence after them up to endNs. Every wait is at least
// shortestVgmWaitSamples long except possibly the last, and the waits add up to endNs exactly.
std::vector<uint8_t> EncodeVgm(const std::vector<FmRegisterWrite>& writes, int64_t endNs);

int64_t VgmSampleAt(int64_t timeNs);
