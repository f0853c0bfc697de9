// Plays a song file through the speakers: the game's sequencer on the real clock, its
// writes rendered by the emulated chip and queued to the sound device.
#pragma once

#include <cstdint>
#include <string>

// Plays until Enter is pressed on standard input (or it closes). False with error when the
// file does not load or the sound device cannot be opened.
bool PlaySongUntilEnter(const std::string& path, int64_t intervalNs, std::string& error);
