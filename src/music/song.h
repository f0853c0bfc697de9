// The current song and the loader of "Zevrin" song files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "music/fm_chip.h"

// SongMalformed: the file breaks the format's limits (channel count, buffer length, or a
// header cut short); nothing of it reaches the chip or the current song.
enum SongResult : int16_t {
  SongLoaded = 1,
  SongMissing = -1,
  SongBadMagic = -2,
  SongTooNew = -3,
  SongMalformed = -4
};

struct SongChannel {
  int16_t enabled = 0;
  float duration = 0.0f;
  int16_t position = 0;
  float eventTime = 0.0f;
  int16_t block = 0;
  int16_t waveform = 0;
  int16_t commandHold = 0;
  int16_t holding = 0;
  int16_t released = 0;
};

struct Song {
  int16_t channelCount = 0;
  int16_t noteBufferFactor = 0;
  std::vector<int16_t> noteWords;     // noteWords[0] is word 1
  std::vector<SongChannel> channels;  // channels[0] is channel 1
};

extern Song currentSong;

inline constexpr char songMagic[6] = {'Z', 'e', 'v', 'r', 'i', 'n'};

// The instrument's words in a song file's order: the carrier's four values, then the
// modulator's.
std::array<int16_t*, 8> InstrumentFileWords(FmInstrument& instrument);

int16_t LoadSong(const std::string& fileName);

// Word i (from 1) of the current song's note buffer; 0 outside it.
int16_t NoteWord(int32_t index);
