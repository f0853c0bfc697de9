// Song files as bytes, little-endian throughout, in the game's own layout.
#include "zevrin_file.h"

#include <array>
#include <cstring>

#include "music/song.h"
#include "writers/tool_files.h"

namespace {

// Going through uint16_t keeps the bit pattern of negative words: -2 is written as FE FF.
void PutWord(std::vector<uint8_t>& bytes, int16_t word) {
  const auto bits = static_cast<uint16_t>(word);
  bytes.push_back(static_cast<uint8_t>(bits & 0xFF));
  bytes.push_back(static_cast<uint8_t>(bits >> 8));
}

// Bytes past the end read as 0, which gives an odd last byte its high byte of 0.
int16_t GetWord(const std::vector<uint8_t>& bytes, size_t at) {
  const unsigned low = at < bytes.size() ? bytes[at] : 0;
  const unsigned high = at + 1 < bytes.size() ? bytes[at + 1] : 0;
  return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

}  // namespace

std::vector<uint8_t> EncodeZevrin(const ZevrinImage& image) {
  std::vector<uint8_t> bytes(songMagic, songMagic + sizeof songMagic);
  uint32_t versionBits = 0;
  // The version's bits are copied as they are and then sent out by shifts, lowest byte first,
  // whatever the byte order of the host.
  std::memcpy(&versionBits, &image.version, sizeof versionBits);
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<uint8_t>(versionBits >> shift));
  PutWord(bytes, image.channelCount);
  // A copy, because InstrumentFileWords hands out pointers into the instrument it is given and the
  // image is const. Decoding uses the same function, so both directions share one field order.
  for (FmInstrument instrument : image.instruments) {
    for (const int16_t* word : InstrumentFileWords(instrument)) PutWord(bytes, *word);
  }
  PutWord(bytes, image.noteBufferFactor);
  for (int16_t word : image.enabled) PutWord(bytes, word);
  for (int16_t word : image.noteWords) PutWord(bytes, word);
  return bytes;
}

bool DecodeZevrin(const std::vector<uint8_t>& bytes, ZevrinImage& image, std::string& error) {
  image = ZevrinImage{};
  // Twelve bytes cover the magic (6), the version (4) and the channel count (2), so the reads at 6
  // and 10 stay inside the file.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), songMagic, sizeof songMagic) != 0) {
    error = "not a song file: it does not start with the magic \"Zevrin\" and a header";
    return false;
  }
  uint32_t versionBits = 0;
  for (int i = 0; i < 4; ++i) versionBits |= static_cast<uint32_t>(bytes[6 + i]) << (8 * i);
  std::memcpy(&image.version, &versionBits, sizeof versionBits);
  image.channelCount = GetWord(bytes, 10);
  const int n = image.channelCount;
  if (n < 1 || n > 9) {
    error = "channel count " + std::to_string(n) + " is outside 1 to 9";
    return false;
  }
  // 12 bytes up to the count, 16 for each instrument, 2 for the buffer factor and 2 for each
  // enabled word: 14 + 18n, or 176 for nine channels. The offsets below follow this layout.
  const size_t headerBytes = 14 + 18 * static_cast<size_t>(n);
  if (bytes.size() < headerBytes) {
    error = "the file ends inside its header (" + std::to_string(bytes.size()) + " of " +
            std::to_string(headerBytes) + " bytes)";
    return false;
  }
  for (int c = 0; c < n; ++c) {
    const size_t at = 12 + 16 * static_cast<size_t>(c);
    FmInstrument instrument;
    const std::array<int16_t*, 8> fields = InstrumentFileWords(instrument);
    // The pointers lead into the local instrument, which is filled through them before it is
    // stored.
    for (size_t f = 0; f < fields.size(); ++f) *fields[f] = GetWord(bytes, at + 2 * f);
    image.instruments.push_back(instrument);
  }
  image.noteBufferFactor = GetWord(bytes, 12 + 16 * static_cast<size_t>(n));
  for (int c = 0; c < n; ++c) {
    image.enabled.push_back(
        GetWord(bytes, 14 + 16 * static_cast<size_t>(n) + 2 * static_cast<size_t>(c)));
  }
  for (size_t at = headerBytes; at < bytes.size(); at += 2)
    image.noteWords.push_back(GetWord(bytes, at));
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  return ReadInputFile(path, bytes, error);
}

bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& error) {
  return WriteOutputFile(path, bytes, error);
}
