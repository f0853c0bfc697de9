// The words of a song's note buffer: the note codes and commands the sequencer steps
// through, which the song tools write and read back.
#pragma once

#include <cstdint>

inline constexpr int16_t emptyStepWord = 0;
inline constexpr int16_t endCommand = 251;
inline constexpr int16_t waveformCommand = 252;
inline constexpr int16_t lengthCommand = 253;
inline constexpr int16_t blockCommand = 254;
inline constexpr int16_t holdCommand = 255;
// Words at or above this in the row above a note stop it being held: they are commands
// and their arguments, not notes.
inline constexpr int16_t firstCommandWord = 250;

// The notes of a block from C# up to the C above B. A natural note is its letter's
// character code, a sharp that code minus 50.
inline constexpr int16_t noteCodes[12] = {17, 68, 18, 69, 70, 20, 71, 21, 65, 15, 66, 67};
