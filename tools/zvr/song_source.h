// The song source of data/songs/*.song: its parser, which expands repeats and checks every
// bar, giving the compiler voices of events with exact times.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "exact_time.h"
#include "music/fm_chip.h"

inline constexpr int maxChannels = 9;

// What a source may write out once its repeats are expanded. A song file holds at most 32,767
// words, and every note, rest and step and every bar of every voice takes one at least (ties
// aside), so no song that fits comes near; a source past them is refused as it is read,
// before it is expanded, so a hostile one costs a fraction of a second and little memory.
inline constexpr int64_t mostWrittenEvents = 100000;        // notes, rests and steps, all voices
inline constexpr int64_t mostWrittenBarsAndLines = 100000;  // bars, voice lines, tempo and time
inline constexpr int64_t mostSongSeconds = 3600;            // from the first bar to the end

enum class EventKind : uint8_t { Note, Rest, Step };

struct SourceEvent {
  EventKind kind = EventKind::Rest;
  int block = 0;         // Note: the chip block, 0..7
  int16_t noteCode = 0;  // Note: the sequencer's code of the note within its block
  Fraction seconds;      // Rest and Note; a Step takes no written time
  bool tiedToNext = false;
  int line = 0;
};

struct SourceBar {
  int number = 0;  // which `bar` of the source text this is a pass of, from 1
  int line = 0;
  Fraction startSeconds;
  Fraction seconds;
  // events[c - 1]: channel c's events; a voice without a line rests for the whole bar.
  std::array<std::vector<SourceEvent>, maxChannels> events;
};

struct SongSource {
  std::string title;
  int channelCount = 0;                    // the highest voice number
  std::array<bool, maxChannels> voiced{};  // channel has a voice line
  std::array<FmInstrument, maxChannels> instruments{};
  std::vector<SourceBar> bars;  // repeats expanded, in playing order
  // Every voice starts and ends its events where the others do, so that all channels read
  // the clock in the same call and add the same length: they cannot part at any clock.
  bool lockstep = false;
  // In lockstep, a ringing voice's note is keyed off where the next event of any voice
  // starts, and its instrument's release carries it through the rest of its length.
  std::array<bool, maxChannels> rings{};
};

// Parses a source text. On failure error reads "NAME:LINE: what is wrong".
bool ParseSongSource(const std::string& text, const std::string& displayName, SongSource& song,
                     std::string& error);

// Why a song that parses is still no song to play ("" when it is one): no bars, or no note.
std::string EmptySongWarning(const SongSource& song);

// Note name of a block and code, as the source writes it ("C#4"); "" for no note code.
std::string NoteName(int block, int16_t noteCode);
