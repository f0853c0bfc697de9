// The recording key: the music from the moment it is pressed until it is pressed again, as
// the FM register writes with their times (VGM) and as they sound through the emulated chip
// (WAV), both in the player's music folder. Time the game stands paused is left out of both.
#pragma once

#include <cstdint>
#include <vector>

#include "fm/register_write.h"

// Main thread: starts a recording, or stops the one going. The game thread does it at its
// next key poll, between two of its writes.
void ToggleRecording();
bool RecordingWanted();

// Game thread, at every key poll: starts or stops as asked. One atomic load when nothing is.
void ServeRecordingRequests();

// Game thread, for every register write, as it is made.
void RecordFmWrite(uint8_t reg, uint8_t value);

// Main thread, once the game thread has ended or just before the program ends: a recording
// still going is stopped and its files finished.
void FinishRecordings();

// Main thread, at start: recordings a killed or crashed run left in the music folder are
// finished or removed, one line on stderr for each.
void FinishLeftoverRecordings();

// The writes that bring a fresh chip to the registers' state at the start of a recording:
// every register written so far with its last value, the key-on registers last.
std::vector<FmRegisterWrite> ChipStateWrites(const uint8_t (&values)[256],
                                             const bool (&written)[256]);
