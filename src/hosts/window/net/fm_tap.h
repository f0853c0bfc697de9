// The host's FM register writes handed from the game thread to the network thread, stamped
// where the sound stamps them, through a bounded ring that never makes the game wait.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "fm/register_write.h"

// Network thread, before the first tap: from now on the writes are kept for it.
void StartFmTap();

// Game thread, for every write: a relaxed store and load when no stream is going on.
void TapFmWrite(uint8_t reg, uint8_t value);

// Network thread: the writes since the last take, in order, their times on the steady clock.
// overflowed: the network fell so far behind that writes were lost, so a listener must be
// given the chip's whole state again.
void TakeTappedFmWrites(std::vector<FmRegisterWrite>& writes, bool& overflowed);

// Network thread: every register's latest value, for a listener who joins mid-song.
std::array<uint8_t, 256> LatestFmValues();

// The steady clock's time as the taps stamp it, for the network thread's own marks.
int64_t FmTapNowNs();
