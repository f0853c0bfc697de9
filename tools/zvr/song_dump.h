// Reading song files back: each channel's rows decoded by what the sequencer makes of them,
// as a listing for people or as a song source that compiles to the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "song_compiler.h"

enum class RowKind : uint8_t { Step, Note, Rest, Length, Block, Waveform, End, Other };

struct DecodedRow {
  int row = 0;
  RowKind kind = RowKind::Step;
  int16_t word = 0;
  int16_t argument = 0;  // commands
  bool held = false;     // notes: the sequencer holds them for the length in force
  int block = 4;         // in force at this row
  int lengthHundredths = 0;
  bool underLongArgument = false;  // steps: right after a length command of 250 or more
};

// Channel c (1..N) from its first row to its end command, or to the end of the data.
std::vector<DecodedRow> DecodeChannel(const ZevrinImage& image, int c);

// The instrument's eight bytes as the source's operator fields ("multiplier 1 level 20 ...").
std::string ModulatorFields(const FmInstrument& instrument);
std::string CarrierFields(const FmInstrument& instrument);

std::string SongListing(const ZevrinImage& image);

// A source whose compiler output is this image, if the compiler could have made it; false
// with what stands in the way otherwise.
bool SongAsSource(const ZevrinImage& image, std::string& source, std::string& error);
