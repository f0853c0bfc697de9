// 16-bit PCM WAV files written a piece at a time, little-endian whatever the machine.
#include "writers/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <vector>

namespace {

// Builds the file in one pass: OpenWav writes a 44-byte header for zero data, WriteWavFrames
// appends samples and adds their size to dataBytes, and CloseWav rewrites the header with the
// final count before committing. Once failed is set, no more frames go out and CloseWav skips the
// header but still commits; only OpenWav resets it.
void PutLe(uint8_t* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool WriteHeader(WavWriter& wav) {
  uint8_t header[wavHeaderBytes];
  EncodeWavHeader(header, wav.sampleRate, wav.channelCount, wav.dataBytes);
  return WriteOutputBytes(wav.file, header, sizeof header);
}

}  // namespace

void EncodeWavHeader(uint8_t (&header)[wavHeaderBytes], int sampleRate, int channelCount,
                     uint32_t dataBytes) {
  const uint8_t fixed[wavHeaderBytes] = {
      'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16,  0,   0, 0, 1, 0,
      0,   0,   0,   0,   0, 0, 0, 0, 0,   0,   0,   0,   16,  0,   'd', 'a', 't', 'a', 0, 0, 0, 0};
  std::copy(std::begin(fixed), std::end(fixed), std::begin(header));
  // Bytes per frame: stereo gives 4, so 44100 Hz makes a byte rate of 176400.
  const uint32_t blockAlign = static_cast<uint32_t>(channelCount) * 2;
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
  PutLe(header + 4, 36 + dataBytes, 4);
  PutLe(header + 22, static_cast<uint32_t>(channelCount), 2);
  PutLe(header + 24, static_cast<uint32_t>(sampleRate), 4);
  PutLe(header + 28, static_cast<uint32_t>(sampleRate) * blockAlign, 4);
  PutLe(header + 32, blockAlign, 2);
  PutLe(header + 40, dataBytes, 4);
}

bool OpenWav(WavWriter& wav, const std::string& path, int sampleRate, int channelCount) {
  wav = WavWriter{};
  wav.sampleRate = sampleRate;
  wav.channelCount = channelCount;
  if (!OpenOutputFile(wav.file, path, wav.error)) {
    wav.failed = true;
    return false;
  }
  if (!WriteHeader(wav)) wav.failed = true;
  return !wav.failed;
}

bool WriteWavFrames(WavWriter& wav, const int16_t* frames, int frameCount) {
  if (wav.file.stream == nullptr || wav.failed || frameCount <= 0) return !wav.failed;
  const uint64_t bytes = static_cast<uint64_t>(frameCount) * wav.channelCount * 2;
  // The sum is 64-bit, so it cannot wrap. A full file is not marked failed, so CloseWav can still
  // finish what it holds.
  if (wav.dataBytes + bytes > wavMaxDataBytes) return false;
  std::vector<uint8_t> out(bytes);
  const size_t samples = static_cast<size_t>(frameCount) * wav.channelCount;
  // The cast keeps the sample's bit pattern: -2 becomes 0xFFFE, stored as FE FF.
  for (size_t i = 0; i < samples; ++i) PutLe(&out[2 * i], static_cast<uint16_t>(frames[i]), 2);
  if (!WriteOutputBytes(wav.file, out.data(), out.size())) {
    wav.failed = true;
    return false;
  }
  wav.dataBytes += static_cast<uint32_t>(bytes);
  return true;
}

bool CloseWav(WavWriter& wav) {
  if (wav.file.stream == nullptr) return false;
  // Back to the start, so that the header lands on the placeholder and not after the samples.
  if (!wav.failed && std::fseek(wav.file.stream, 0, SEEK_SET) != 0) {
    // Kept at once, before a later call can change errno.
    wav.file.failedErrno = errno;
    wav.failed = true;
  }
  if (!wav.failed && !WriteHeader(wav)) wav.failed = true;
  // A failed write's reason comes out of the commit, which also removes what was written.
  if (!CommitOutputFile(wav.file, wav.error)) wav.failed = true;
  return !wav.failed;
}
