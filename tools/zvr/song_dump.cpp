// Decoding song files: rows by their meaning to the sequencer, and back into source form.
#include "song_dump.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "song_source.h"

namespace {

// Rows count from 0 and channels from 1: with 2 channels, row 3 of channel 2 is word 7. Past the
// end of the data it reads 0, so callers may look one row ahead or meet a last row that is cut
// short.
int16_t WordAt(const ZevrinImage& image, int row, int c) {
  const size_t at = static_cast<size_t>(row) * static_cast<size_t>(image.channelCount) +
                    static_cast<size_t>(c - 1);
  return at < image.noteWords.size() ? image.noteWords[at] : 0;
}

bool IsNoteCode(int16_t word) {
  return std::find(std::begin(noteCodes), std::end(noteCodes), word) != std::end(noteCodes);
}

// Unpacks one operator's four registers into the words the source form uses, so the listing and
// the written-back source share this text. The masks also drop the sign bits of a negative
// int16_t. A level of 0x4F gives level 15 and, with top bits 1, levelscale 2.
std::string OperatorFields(int16_t character, int16_t level, int16_t attackDecay,
                           int16_t sustainRelease) {
  constexpr int scaleOfBits[4] = {0, 2, 1, 3};  // the chip's bit order, see the parser
  char text[200];
  std::snprintf(text, sizeof text,
                "multiplier %d level %d attack %d decay %d sustain %d release %d envelope %s "
                "vibrato %s tremolo %s keyscale %s levelscale %d",
                character & 0x0F, level & 0x3F, attackDecay >> 4 & 0x0F, attackDecay & 0x0F,
                sustainRelease >> 4 & 0x0F, sustainRelease & 0x0F,
                (character & 0x20) != 0 ? "sustained" : "percussive",
                (character & 0x40) != 0 ? "on" : "off", (character & 0x80) != 0 ? "on" : "off",
                (character & 0x10) != 0 ? "on" : "off", scaleOfBits[level >> 6 & 3]);
  return text;
}

// The text for the listing alone; SongAsSource words its events itself. Rows of kind Length and
// Block show their argument, while a note shows the block and length in force when it is reached.
std::string RowText(const DecodedRow& row) {
  char text[120];
  switch (row.kind) {
    case RowKind::Step:
      return "empty step";
    case RowKind::Note:
      // The string built for a held note is a temporary that lives until snprintf returns, so its
      // c_str() must not be kept beyond this call.
      std::snprintf(text, sizeof text, "note %s (block %d)%s",
                    NoteName(row.block, row.word).c_str(), row.block,
                    row.held
                        ? (", held " + std::to_string(row.lengthHundredths) + " hundredths").c_str()
                        : ", not held: sounds on to the next key-off");
      return text;
    case RowKind::Rest:
      return "hold " + std::to_string(row.argument) + " hundredths, then key off";
    case RowKind::Length:
      return "length " + std::to_string(row.argument) + " hundredths";
    case RowKind::Block:
      return "block " + std::to_string(row.argument);
    case RowKind::Waveform:
      return "waveform " + std::to_string(row.argument - 300);
    case RowKind::End:
      return "end of song: rewind";
    case RowKind::Other:
      return "no meaning: a step of one length without key-on";
  }
  return "";
}

// Where a row lies against the buffer the loader makes: word row * N + c of the note data
// (from 1) is loaded only up to L, and a stepping channel's row start (row * N + 1) goes
// back to row 0 once it reaches L / N.
std::string RowPlace(int row, int n, int c, int bufferWords) {
  // With 2 channels and a buffer of 30 words, row starts reach 30 / 2 = 15 at row 7, so rows 7 to
  // 14 are loaded but lie past the wrap point, and row 15 is past the buffer's end. The end is
  // tested first because such a row is past the wrap point too.
  const int64_t word = int64_t{row} * n + c;
  if (word > bufferWords) return "  [past the buffer's end: the game never loads it, reads 0]";
  // Compared as doubles so that L / N keeps its fraction: with 27 words and 2 channels the limit
  // is 13.5, and row 6, which starts at 13, is still before it.
  if (static_cast<double>(int64_t{row} * n + 1) >= static_cast<double>(bufferWords) / n) {
    return "  [past the wrap point: reached only from a hold, else the channel goes back to row 0]";
  }
  return "";
}

}  // namespace

// Walks one channel, counted from 1, from the top down and gives one entry per step, note or
// command; a command's argument goes into its command's entry. Block and length carry on from row
// to row as the commands set them, so each entry knows the values in force there. Row numbers
// therefore skip the argument rows.
std::vector<DecodedRow> DecodeChannel(const ZevrinImage& image, int c) {
  std::vector<DecodedRow> rows;
  const int n = image.channelCount;
  // Rounded up, so a last row that is not full still counts: 7 words in 3 channels make 3 rows,
  // and the missing words read as 0.
  const int rowCount =
      n > 0 ? static_cast<int>((image.noteWords.size() + static_cast<size_t>(n) - 1) /
                               static_cast<size_t>(n))
            : 0;
  // The values in force before any command: a note ahead of the first block command is named in
  // block 4, and one ahead of the first length command has length 0.
  int block = 4;
  int length = 0;
  for (int r = 0; r < rowCount; ++r) {
    DecodedRow row;
    row.row = r;
    row.word = WordAt(image, r, c);
    if (row.word >= firstCommandWord + 2 && row.word <= holdCommand) {
      row.argument = WordAt(image, r + 1, c);
      if (row.word == holdCommand) row.kind = RowKind::Rest;
      if (row.word == blockCommand) row.kind = RowKind::Block, block = row.argument;
      if (row.word == lengthCommand) row.kind = RowKind::Length, length = row.argument;
      if (row.word == waveformCommand) row.kind = RowKind::Waveform;
    } else if (row.word == endCommand) {
      row.kind = RowKind::End;
    } else if (IsNoteCode(row.word)) {
      row.kind = RowKind::Note;
      // The same test as in RunToUnwrittenRow: no hold in the first two rows, nor under a word in
      // the command range. It reads the raw word above, not the last entry, because that word may
      // be an argument: a note right under a length of 120 is held if 120 is below
      // firstCommandWord.
      row.held = r >= 2 && WordAt(image, r - 1, c) < firstCommandWord;
    } else if (row.word != emptyStepWord) {
      row.kind = RowKind::Other;
    } else {
      // ChannelWriter::Note puts a step between a length argument in the command range and its
      // note, or the note would not be held. Marking that step lets SongAsSource leave it out.
      row.underLongArgument = r >= 2 && WordAt(image, r - 2, c) == lengthCommand &&
                              WordAt(image, r - 1, c) >= firstCommandWord;
    }
    // Set after the command has been applied, so a length or block row already carries its own new
    // value.
    row.block = block;
    row.lengthHundredths = length;
    rows.push_back(row);
    if (row.kind == RowKind::End) break;
    // Skips the argument, which could otherwise pass for a note or a command of its own.
    if (row.word >= firstCommandWord + 2 && row.word <= holdCommand) ++r;
  }
  return rows;
}

std::string ModulatorFields(const FmInstrument& i) {
  return OperatorFields(i.modulatorCharacter, i.modulatorLevel, i.modulatorAttackDecay,
                        i.modulatorSustainRelease);
}

std::string CarrierFields(const FmInstrument& i) {
  return OperatorFields(i.carrierCharacter, i.carrierLevel, i.carrierAttackDecay,
                        i.carrierSustainRelease);
}

// Lists the instruments of every channel but the rows of enabled channels only. The channel count
// has to match the sizes of instruments and enabled, which are indexed without a check.
std::string SongListing(const ZevrinImage& image) {
  const int n = image.channelCount;
  // The buffer size L that NoteBufferFactorFor reckons with, (N + 1) * factor: 2 channels and a
  // factor of 10 give 30 words.
  const int bufferWords = (n + 1) * image.noteBufferFactor;
  char text[300];
  std::snprintf(
      text, sizeof text,
      "magic Zevrin, version %.6g, %d channels, noteBufferFactor %d (buffer of %d words), "
      "%zu words of note data\n",
      static_cast<double>(image.version), n, image.noteBufferFactor, bufferWords,
      image.noteWords.size());
  std::string out = text;
  for (int c = 1; c <= n; ++c) {
    const FmInstrument& i = image.instruments[static_cast<size_t>(c - 1)];
    // The registers are int16_t, so without the mask a negative one would print as eight hex
    // digits instead of two.
    std::snprintf(text, sizeof text,
                  "channel %d: %s\n  registers: carrier %02x %02x %02x %02x, modulator %02x %02x "
                  "%02x %02x\n",
                  c, image.enabled[static_cast<size_t>(c - 1)] != 0 ? "enabled" : "disabled",
                  i.carrierCharacter & 0xFF, i.carrierLevel & 0xFF, i.carrierAttackDecay & 0xFF,
                  i.carrierSustainRelease & 0xFF, i.modulatorCharacter & 0xFF,
                  i.modulatorLevel & 0xFF, i.modulatorAttackDecay & 0xFF,
                  i.modulatorSustainRelease & 0xFF);
    out += text;
    out += "  modulator " + ModulatorFields(i) + "\n  carrier   " + CarrierFields(i) + "\n";
  }
  for (int c = 1; c <= n; ++c) {
    if (image.enabled[static_cast<size_t>(c - 1)] == 0) continue;
    out += "channel " + std::to_string(c) + " rows:\n";
    for (const DecodedRow& row : DecodeChannel(image, c)) {
      std::snprintf(text, sizeof text, "  row %5d  %5d  ", row.row, row.word);
      out += text + RowText(row) + RowPlace(row.row, n, c, bufferWords) + "\n";
    }
  }
  return out;
}

// Writes the song as a single bar whose length is the sum of a channel's notes and rests, which
// has to be the same in every enabled channel. A length of 50, a note, then a hold of 30 become
// the note's name with :50 and r:30, 80 hundredths in all. The source is assigned only at the end,
// so on failure it is left as it was and error says why.
bool SongAsSource(const ZevrinImage& image, std::string& source, std::string& error) {
  const int n = image.channelCount;
  std::string instruments, voices, bar;
  int64_t barHundredths = -1;
  for (int c = 1; c <= n; ++c) {
    if (image.enabled[static_cast<size_t>(c - 1)] == 0) continue;
    const FmInstrument& i = image.instruments[static_cast<size_t>(c - 1)];
    const std::string name = "channel" + std::to_string(c);
    instruments += "instrument " + name + "\n  modulator " + ModulatorFields(i) + "\n  carrier   " +
                   CarrierFields(i) + "\nend\n";
    voices += "voice " + std::to_string(c) + " " + name + "\n";
    std::vector<std::string> events;
    int64_t hundredths = 0;
    for (const DecodedRow& row : DecodeChannel(image, c)) {
      const std::string where =
          "channel " + std::to_string(c) + ", row " + std::to_string(row.row) + ": ";
      switch (row.kind) {
        case RowKind::Step:
          // The step under a long length argument is the compiler's own, put in again.
          if (!row.underLongArgument) events.push_back("step");
          break;
        case RowKind::Note:
          // Such a note sounds on to a later key-off, so the length in force does not say how long
          // it lasts and cannot be written after its name.
          if (!row.held) {
            error = where + "a note the sequencer does not hold";
            return false;
          }
          events.push_back(NoteName(row.block, row.word) + ":" +
                           std::to_string(row.lengthHundredths));
          hundredths += row.lengthHundredths;
          break;
        case RowKind::Rest:
          events.push_back("r:" + std::to_string(row.argument));
          hundredths += row.argument;
          break;
        case RowKind::Length:
        case RowKind::Block:
        case RowKind::End:
          break;  // the compiler puts these in where the notes need them
        case RowKind::Waveform:
          error = where + "a waveform command, which the source has no way to say";
          return false;
        case RowKind::Other:
          error = where + "word " + std::to_string(row.word) + " is no note or command";
          return false;
      }
    }
    // The first enabled channel finds -1 here and sets the length for the others.
    if (barHundredths >= 0 && hundredths != barHundredths) {
      error = "channel " + std::to_string(c) + " lasts " + std::to_string(hundredths) +
              " hundredths, the channels before it " + std::to_string(barHundredths);
      return false;
    }
    barHundredths = hundredths;
    // Sixteen events a line, each line opening with the channel number again: 20 events make a
    // line of 16 and one of 4.
    for (size_t e = 0; e < events.size(); e += 16) {
      bar += "  " + std::to_string(c) + ":";
      for (size_t k = e; k < events.size() && k < e + 16; ++k) bar += " " + events[k];
      bar += "\n";
    }
  }
  // Still -1 when no channel is enabled, and 0 when the channels hold only steps and commands.
  if (barHundredths <= 0) {
    error = "the song has no length to write as a bar";
    return false;
  }
  source = "# The whole song as one bar of " + std::to_string(barHundredths) +
           " hundredths, written back from a song file.\ntime :" + std::to_string(barHundredths) +
           "\n\n" + instruments + "\n" + voices + "\nbar\n" + bar;
  return true;
}
