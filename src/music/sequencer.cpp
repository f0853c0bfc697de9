// The song sequencer: each call steps every channel once, timing held notes and waits
// with ClockSeconds, and writes the key-on, key-off, frequency and waveform registers.
#include "music/sequencer.h"

#include "music/fm_chip.h"
#include "music/song.h"
#include "platform/clock.h"

namespace {

constexpr int16_t holdCommand = 255;
constexpr int16_t blockCommand = 254;
constexpr int16_t durationCommand = 253;
constexpr int16_t waveformCommand = 252;
constexpr int16_t endCommand = 251;
// Words at or above this in the row above a note stop it being held: they are commands
// and their arguments, not notes.
constexpr int16_t firstCommandWord = 250;

struct NoteRegisters {
  int16_t code;
  uint8_t frequencyLow;  // the F-number's low eight bits, for 0xA0 + k
  uint8_t keyOnBase;     // key-on bit and the F-number's top two bits, for 0xB0 + k
};

// A natural note is its letter's character code, a sharp that code minus 50.
constexpr NoteRegisters noteTable[] = {
    {17, 0x6B, 0x21}, {68, 0x81, 0x21}, {18, 0x98, 0x21}, {69, 0xB0, 0x21},
    {70, 0xCA, 0x21}, {20, 0xE5, 0x21}, {71, 0x02, 0x22}, {21, 0x20, 0x22},
    {65, 0x41, 0x22}, {15, 0x63, 0x22}, {66, 0x87, 0x22}, {67, 0xAE, 0x22},
};

const NoteRegisters* FindNote(int16_t word) {
  for (const NoteRegisters& note : noteTable) {
    if (note.code == word) return &note;
  }
  return nullptr;
}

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

    if (channel.released == 1) {
      channel.eventTime = ClockSeconds() + channel.duration;
      channel.position = Advanced(channel.position, n);
      channel.released = 0;
      channel.holding = 0;
    }

    const int16_t word = currentWord();
    if (channel.holding == 0 && word != 0) {
      channel.eventTime = ClockSeconds() + channel.duration;
      const int16_t argument = NoteWord(channel.position + k + n);
      if (const NoteRegisters* note = FindNote(word)) {
        WriteFmRegister(static_cast<int16_t>(0xA0 + k), note->frequencyLow);
        WriteFmRegister(static_cast<int16_t>(0xB0 + k),
                        static_cast<int16_t>(channel.block * 4 + note->keyOnBase));
      } else if (word == holdCommand) {
        channel.holding = 1;
        channel.eventTime = ClockSeconds() + static_cast<float>(argument) / 100.0f;
        channel.commandHold = -1;
      } else if (word == blockCommand) {
        channel.block = argument;
        channel.position = Advanced(channel.position, n);
      } else if (word == durationCommand) {
        channel.duration = static_cast<float>(argument) / 100.0f;
        channel.position = Advanced(channel.position, n);
      } else if (word == waveformCommand) {
        channel.waveform = static_cast<int16_t>(argument - 300);
        channel.position = Advanced(channel.position, n);
        WriteFmRegister(static_cast<int16_t>(0xE0 + ModulatorOffset(c)), channel.waveform);
      } else if (word == endCommand) {
        RewindSong();
        return;
      }
    }

    if (channel.holding == 1 && ClockSeconds() >= channel.eventTime) {
      WriteFmRegister(static_cast<int16_t>(0xB0 + k), 0);
      channel.released = 1;
      if (channel.commandHold == -1) {
        channel.position = Advanced(channel.position, n);
        channel.commandHold = 0;
      }
    }

    // Notes in the first two rows, or under a command or an argument, sound on unheld.
    if (channel.position > n + 1 && currentWord() != 0 &&
        NoteWord(channel.position + k - n) < firstCommandWord && channel.holding == 0) {
      channel.holding = 1;
    }
  }

  const double wrapRow = static_cast<double>(bufferWords) / static_cast<double>(n);
  for (int c = 1; c <= n; ++c) {
    SongChannel& channel = currentSong.channels[static_cast<size_t>(c - 1)];
    if (channel.holding != 0) continue;
    channel.position = Advanced(channel.position, n);
    if (channel.position >= wrapRow) channel.position = 1;
  }
}

void RewindSong() {
  AllKeysOff();
  for (SongChannel& channel : currentSong.channels) {
    channel.holding = 0;
    channel.released = 0;
    channel.position = 1;
    channel.commandHold = 0;
  }
}
