// The current song and the loader of "Zevrin" song files.
#include "music/song.h"

#include <array>
#include <cstring>

#include "machine/files.h"

Song currentSong;

namespace {

constexpr uint32_t newestVersionBits = 0x3F8CCCCD;  // 1.1 as a single-precision float
constexpr int maxChannels = 9;                      // the chip's melodic channels
constexpr int noteBlockBytes = 2000;

// Everything before the note data, read and checked whole before any of it is used.
struct SongHeader {
  int16_t channelCount = 0;
  std::array<FmInstrument, maxChannels> instruments{};
  int16_t noteBufferFactor = 0;
  std::array<int16_t, maxChannels> enabled{};
};

bool ReadWord(GameFile& file, int16_t& word) {
  uint8_t bytes[2] = {0, 0};
  if (ReadFileBytes(file, 2, bytes) != 2) return false;
  word = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
  return true;
}

bool ReadInstrument(GameFile& file, FmInstrument& instrument) {
  for (int16_t* field : InstrumentFileWords(instrument)) {
    if (!ReadWord(file, *field)) return false;
  }
  return true;
}

// Reads the header after the version; false when the file ends inside it or breaks a limit.
bool ReadHeaderAfterVersion(GameFile& file, SongHeader& header) {
  if (!ReadWord(file, header.channelCount)) return false;
  const int channelCount = header.channelCount;
  if (channelCount < 1 || channelCount > maxChannels) return false;
  for (int i = 0; i < channelCount; ++i) {
    if (!ReadInstrument(file, header.instruments[i])) return false;
  }
  if (!ReadWord(file, header.noteBufferFactor)) return false;
  // The buffer length must be a 16-bit count of words; a product that overflows is no
  // length at all, even where its wrapped value would look like one.
  const int32_t bufferWords = (channelCount + 1) * static_cast<int32_t>(header.noteBufferFactor);
  if (bufferWords < 1 || bufferWords > INT16_MAX) return false;
  for (int i = 0; i < channelCount; ++i) {
    if (!ReadWord(file, header.enabled[i])) return false;
  }
  return true;
}

// The note data go byte by byte into the words' storage: even bytes low, odd bytes high.
// Data beyond the buffer are left unread.
void ReadNoteData(GameFile& file, std::vector<int16_t>& noteWords) {
  static uint8_t block[noteBlockBytes];
  const int32_t capacityBytes = static_cast<int32_t>(noteWords.size()) * 2;
  const int32_t dataBytes = FileLength(file) - FilePosition(file);
  int32_t storedBytes = 0;
  int32_t remainingBytes = dataBytes;
  while (remainingBytes > 0 && storedBytes < capacityBytes) {
    const int32_t wanted = remainingBytes < noteBlockBytes ? remainingBytes : noteBlockBytes;
    const int32_t got = ReadFileBytes(file, wanted, block);
    if (got <= 0) break;
    for (int32_t i = 0; i < got && storedBytes < capacityBytes; ++i, ++storedBytes) {
      int16_t& word = noteWords[static_cast<size_t>(storedBytes / 2)];
      const auto bits = static_cast<uint16_t>(word);
      word = static_cast<int16_t>(storedBytes % 2 == 0 ? (bits & 0xFF00) | block[i]
                                                       : (bits & 0x00FF) | (block[i] << 8));
    }
    remainingBytes -= got;
  }
}

int16_t ReadSong(GameFile& file) {
  if (FileLength(file) < 2) return SongMissing;
  uint8_t magic[6] = {};
  if (ReadFileBytes(file, 6, magic) != 6 || std::memcmp(magic, songMagic, 6) != 0) {
    return SongBadMagic;
  }
  uint8_t versionBytes[4] = {};
  if (ReadFileBytes(file, 4, versionBytes) != 4) return SongMalformed;
  const uint32_t versionBits = versionBytes[0] | (versionBytes[1] << 8) | (versionBytes[2] << 16) |
                               (static_cast<uint32_t>(versionBytes[3]) << 24);
  float version = 0.0f;
  std::memcpy(&version, &versionBits, sizeof version);
  float newestVersion = 0.0f;
  std::memcpy(&newestVersion, &newestVersionBits, sizeof newestVersion);
  if (version > newestVersion) return SongTooNew;

  SongHeader header;
  if (!ReadHeaderAfterVersion(file, header)) return SongMalformed;

  for (int i = 0; i < header.channelCount; ++i) ProgramInstrument(i + 1, header.instruments[i]);

  const int32_t bufferWords =
      (header.channelCount + 1) * static_cast<int32_t>(header.noteBufferFactor);
  currentSong.channelCount = header.channelCount;
  currentSong.noteBufferFactor = header.noteBufferFactor;
  currentSong.noteWords.assign(static_cast<size_t>(bufferWords), 0);
  currentSong.channels.assign(static_cast<size_t>(header.channelCount), SongChannel{});
  for (int i = 0; i < header.channelCount; ++i) {
    SongChannel& channel = currentSong.channels[i];
    channel.enabled = header.enabled[i];
    channel.position = 1;
    channel.block = 4;
  }
  ReadNoteData(file, currentSong.noteWords);
  return SongLoaded;
}

}  // namespace

std::array<int16_t*, 8> InstrumentFileWords(FmInstrument& instrument) {
  return {&instrument.carrierCharacter,     &instrument.carrierLevel,
          &instrument.carrierAttackDecay,   &instrument.carrierSustainRelease,
          &instrument.modulatorCharacter,   &instrument.modulatorLevel,
          &instrument.modulatorAttackDecay, &instrument.modulatorSustainRelease};
}

int16_t LoadSong(const std::string& fileName) {
  // The chip is cleared whatever the file turns out to be.
  ResetFmChip();
  GameFile file;
  if (!OpenFileForReading(fileName, file)) return SongMissing;
  const int16_t result = ReadSong(file);
  CloseFile(file);
  return result;
}

int16_t NoteWord(int32_t index) {
  if (index < 1 || index > static_cast<int32_t>(currentSong.noteWords.size())) return 0;
  return currentSong.noteWords[static_cast<size_t>(index - 1)];
}
