// Runs a song file through the game's own loader and sequencer on the headless host's
// virtual clock: its register writes call by call, and when each channel reaches its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fm/register_write.h"

// Starts the virtual clock at 0 (host calls free of cost), the clock of the day reading
// startSeconds since midnight there, and loads the file with LoadSong; returns LoadSong's
// result. The load's writes stay in the log.
int16_t BeginSongRun(const std::string& path, double startSeconds = 0.0);

// Calls MusicTick calls times, the first at the current virtual time and each later one
// intervalNs after the one before; onCall sees each call's number (from 1) and its writes.
using SongCallHandler = void (*)(int64_t call, const std::vector<FmRegisterWrite>& writes,
                                 void* context);
void RunSongCalls(int64_t calls, int64_t intervalNs, SongCallHandler onCall, void* context);

// Writes of a run of durationNs (the load's at time 0, loadWrites of them, then the first
// call's), ready for the emulation.
std::vector<FmRegisterWrite> SongRunWrites(const std::string& path, int64_t durationNs,
                                           int64_t intervalNs, double startSeconds,
                                           int16_t& loadResult, size_t* loadWrites = nullptr);

struct ChannelLoopEnd {
  int channel = 0;
  bool reached = false;
  int64_t endNs = 0;  // virtual time of the call that met the channel's end command
};

// Steps each enabled channel on its own (the others disabled, so that no other channel's end
// command cuts it short), the first call at firstCallNs, until its end command rewinds the
// song or limitNs passes. The clock reads startSeconds since midnight at virtual time 0.
std::vector<ChannelLoopEnd> MeasureLoopEnds(const std::string& path, int64_t firstCallNs,
                                            int64_t intervalNs, int64_t limitNs,
                                            double startSeconds = 0.0);

const char* SongResultName(int16_t result);
