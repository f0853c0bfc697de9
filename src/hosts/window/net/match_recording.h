// Match recordings: the host's stream written to a file as it goes out, pictures, register
// writes and pause marks, on the stream's thread; started by an option or by a window key.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "fm/register_write.h"
#include "net/picture_delta.h"

// Stream thread: the writes that bring a fresh chip to the game's chip as it stands, all
// stamped nowNs, for whoever starts listening mid-song.
std::vector<FmRegisterWrite> TappedChipState(int64_t nowNs);

// Before the stream starts: a recording into path (a new file) from the start.
void RecordMatchFrom(const std::string& path);

// Main thread, the window key: a recording into the videos folder, named by the date, or the
// end of the one going.
void ToggleMatchRecording();

// Any thread: a recording is wanted; the stream thread must run.
bool MatchRecordingWanted();

// Stream thread, every turn: the fresh picture if one was taken, the register writes taken,
// and the newest picture there is (for a recording's first). nowNs on the steady clock.
void ServeMatchRecording(const NetPicture* fresh, const NetPicture* newest,
                         std::span<const FmRegisterWrite> writes, bool paused, int64_t nowNs);

// Stream thread, as it ends: the recording going is finished.
void FinishMatchRecording();
