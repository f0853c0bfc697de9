// The song compiler: voices of timed events into the words the game's sequencer steps
// through, laid out row by row, with the channels kept together bar by bar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "music/fm_chip.h"
#include "music/song_words.h"
#include "song_source.h"

// A song file's content, before it is written as bytes.
struct ZevrinImage {
  float version = 1.0f;
  int16_t channelCount = 0;
  std::vector<FmInstrument> instruments;  // one per channel
  int16_t noteBufferFactor = 0;
  std::vector<int16_t> enabled;    // one per channel
  std::vector<int16_t> noteWords;  // row by row, channelCount words a row
};

// The smallest noteBufferFactor whose buffer lets every channel step to row lastRow without
// wrapping (the sequencer wraps a row start once it reaches L / N); 0 when none fits.
int16_t NoteBufferFactorFor(int channelCount, int lastRow);

// On failure error reads "NAME:LINE: what is wrong" or "NAME: what is wrong".
bool CompileSong(const SongSource& song, const std::string& displayName, ZevrinImage& image,
                 std::string& error);
