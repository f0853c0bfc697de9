// The song source parser's own records: statements as items before repeats are expanded,
// and the parser's state, shared by the statement parser and the word parsers.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "music/song_words.h"
#include "song_source.h"

namespace song_source_parsing {

// The sequencer's note code of a semitone above C; C itself is the top of the block below.
inline constexpr int16_t CodeOfSemitone(int semitone) {
  return noteCodes[(semitone + 11) % 12];
}
inline constexpr const char* nameOfSemitone[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                                   "F#", "G",  "G#", "A",  "A#", "B"};
inline constexpr int lowestPitch = 0 * 12 + 1;  // C#0, the bottom of block 0
inline constexpr int highestPitch = 8 * 12;     // C8, the top of block 7

enum class ItemKind : uint8_t { Tempo, Time, Bar, VoiceLine };

struct RawEvent {
  EventKind kind = EventKind::Rest;
  int pitch = 0;  // semitones from C0
  bool byHundredths = false;
  int hundredths = 0;
  Fraction wholeNotes;
  bool tiedToNext = false;
  std::string text;
};

struct Item {
  ItemKind kind = ItemKind::Bar;
  int line = 0;
  int tempo = 0;
  int beats = 0;
  int beatValue = 0;
  int freeHundredths = 0;  // `time :H`
  int barNumber = 0;
  int voice = 0;
  std::vector<RawEvent> events;
};

inline Item MakeItem(ItemKind kind, int line, int tempo = 0) {
  Item item;
  item.kind = kind;
  item.line = line;
  item.tempo = tempo;
  return item;
}

struct Parser {
  std::string name;
  int line = 0;
  std::string error;
  SongSource* song = nullptr;
  std::vector<Item> items;
  std::vector<size_t> repeatStarts;
  std::vector<int> repeatCounts;
  std::vector<int> repeatLines;
  int instrumentLine = 0;
  std::map<std::string, FmInstrument> instruments;
  std::string openInstrument;  // "" outside an instrument block
  bool sawModulator = false;
  bool sawCarrier = false;
  std::array<std::string, maxChannels> voiceInstrument;
  std::array<int, maxChannels> voiceLine{};
  int barCount = 0;
  int64_t writtenEvents = 0;  // events of the items, every repeat written out

  // False (and the error set) once the items pass mostWrittenBarsAndLines or their events
  // mostWrittenEvents, counting adding more items and events.
  bool WithinLimits(size_t addedItems, int64_t addedEvents);

  bool Fail(const std::string& message) {
    error = name + ":" + std::to_string(line) + ": " + message;
    return false;
  }
};

// One line of the source, cut into words (at least one): its items, instrument or voice.
bool ParseStatement(Parser& p, const std::vector<std::string>& words);

bool ParseInteger(const std::string& word, int& value);

// True for text that is UTF-8 through and through (plain ASCII is): no stray, cut short,
// overlong or surrogate sequence, nothing past U+10FFFF.
bool IsUtf8(const std::string& text);

// One operator line of an instrument: `field value` pairs, into the four chip bytes.
bool ParseOperator(Parser& p, const std::vector<std::string>& words, int16_t& character,
                   int16_t& level, int16_t& attackDecay, int16_t& sustainRelease);

// One event of a voice line: a note, a rest or a step, with its length.
bool ParseEvent(Parser& p, std::string token, RawEvent& event);

}  // namespace song_source_parsing
