// The song sequencer: each call steps every channel once, timing held notes and waits
// with ClockSeconds, and writes the key-on, key-off, frequency and waveform registers.
#include "music/sequencer.h"

#include <iterator>

#include "machine/clock.h"
#include "music/fm_chip.h"
#include "music/song.h"
#include "music/song_words.h"

namespace {

// For the first entry of the table, 0x21 carries the top bits 01 over 0x6B, which makes the
// F-number 0x16B.
struct NoteRegisters {
  uint8_t frequencyLow;  // the F-number's low eight bits, for 0xA0 + k
  uint8_t keyOnBase;     // key-on bit and the F-number's top two bits, for 0xB0 + k
};

// The registers of each of noteCodes, in its order.
constexpr NoteRegisters noteTable[] = {
    {0x6B, 0x21}, {0x81, 0x21}, {0x98, 0x21}, {0xB0, 0x21}, {0xCA, 0x21}, {0xE5, 0x21},
    {0x02, 0x22}, {0x20, 0x22}, {0x41, 0x22}, {0x63, 0x22}, {0x87, 0x22}, {0xAE, 0x22},
};
// FindNote pairs the two tables by index alone. This catches a difference in length but not in
// order, so change both together.
static_assert(std::size(noteTable) == std::size(noteCodes));

// Null means the word is no note, and MusicTick then tries it as a command.
const NoteRegisters* FindNote(int16_t word) {
  for (size_t i = 0; i < std::size(noteCodes); ++i) {
    if (noteCodes[i] == word) return &noteTable[i];
  }
  return nullptr;
}

// Counts words, not rows: passing n, one word per channel, moves a position down exactly one row.
int16_t Advanced(int16_t position, int16_t rows) {
  return static_cast<int16_t>(position + rows);
}

}  // namespace

void MusicTick() {
  const int16_t n = currentSong.channelCount;
  const int32_t bufferWords = static_cast<int32_t>(currentSong.noteWords.size());
  for (int c = 1; c <= n; ++c) {
    SongChannel& channel = currentSong.channels[static_cast<size_t>(c - 1)];
    if (channel.enabled == 0) continue;
    const int k = c - 1;
    const auto currentWord = [&] { return NoteWord(channel.position + k); };

    // The key-off came in the previous call; only now does the channel leave the finished row, so
    // the word read below is the next one.
    if (channel.released == 1) {
      channel.eventTime = ClockSeconds() + channel.duration;
      channel.position = Advanced(channel.position, n);
      channel.released = 0;
      channel.holding = 0;
    }

    // Positions count from 1 at the start of a row. With three channels, position 4 is the second
    // row and channel 2 reads word 5. Beyond the buffer NoteWord gives 0, a rest.
    const int16_t word = currentWord();
    if (channel.holding == 0 && word != 0) {
      channel.eventTime = ClockSeconds() + channel.duration;
      const int16_t argument = NoteWord(channel.position + k + n);
      if (const NoteRegisters* note = FindNote(word)) {
        WriteFmRegister(static_cast<int16_t>(0xA0 + k), note->frequencyLow);
        // The block sits above the F-number's two bits: block 4 with base 0x21 writes 0x31. A
        // block above 7 would spill into the key-on bit.
        WriteFmRegister(static_cast<int16_t>(0xB0 + k),
                        static_cast<int16_t>(channel.block * 4 + note->keyOnBase));
      } else if (word == holdCommand) {
        channel.holding = 1;
        channel.eventTime = ClockSeconds() + static_cast<float>(argument) / 100.0f;
        channel.commandHold = -1;
      } else if (word == blockCommand) {
        channel.block = argument;
        // This steps onto the argument's row, and the closing loop steps past it, so the argument
        // is never played as a note.
        channel.position = Advanced(channel.position, n);
      } else if (word == lengthCommand) {
        channel.duration = static_cast<float>(argument) / 100.0f;
        channel.position = Advanced(channel.position, n);
      } else if (word == waveformCommand) {
        channel.waveform = static_cast<int16_t>(argument - 300);
        channel.position = Advanced(channel.position, n);
        // Only the modulator's waveform is set; an argument of 302 selects waveform 2.
        WriteFmRegister(static_cast<int16_t>(0xE0 + ModulatorOffset(c)), channel.waveform);
      } else if (word == endCommand) {
        RewindSong();
        // Leaving at once skips the closing loop, which would move the rewound channels off their
        // first row.
        return;
      }
    }

    if (channel.holding == 1 && ClockSeconds() >= channel.eventTime) {
      WriteFmRegister(static_cast<int16_t>(0xB0 + k), 0);
      channel.released = 1;
      if (channel.commandHold == -1) {
        // A hold also has an argument row: this step reaches it, and the release in the next call
        // passes it.
        channel.position = Advanced(channel.position, n);
        channel.commandHold = 0;
      }
    }

    // Notes in the first two rows, or under a command or an argument, sound on unheld.
    if (channel.position > n + 1 && currentWord() != 0 &&
        NoteWord(channel.position + k - n) < firstCommandWord && channel.holding == 0) {
      // Once held, the word is not read again, so the note is keyed on once and lasts until
      // eventTime.
      channel.holding = 1;
    }
  }

  const double wrapRow = static_cast<double>(bufferWords) / static_cast<double>(n);
  for (int c = 1; c <= n; ++c) {
    SongChannel& channel = currentSong.channels[static_cast<size_t>(c - 1)];
    // Held channels keep their row. A rest lasts one call per row, so its length follows the call
    // rate, not the clock.
    if (channel.holding != 0) continue;
    channel.position = Advanced(channel.position, n);
    if (channel.position >= wrapRow) channel.position = 1;
  }
}

void RewindSong() {
  AllKeysOff();
  // Block, duration and waveform survive the rewind, so a repeat starts with the last values set.
  for (SongChannel& channel : currentSong.channels) {
    channel.holding = 0;
    channel.released = 0;
    channel.position = 1;
    channel.commandHold = 0;
  }
}
