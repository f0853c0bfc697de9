// VGM writing: the header of a YM3812 at its NTSC clock, 0x5A writes, 0x61 waits, 0x66 end.
#include "fm/vgm_writer.h"

#include <algorithm>

namespace {

constexpr uint8_t writeYm3812 = 0x5A;
constexpr uint8_t waitSamples = 0x61;
constexpr uint8_t endOfData = 0x66;
constexpr size_t headerBytes = 0x80;
constexpr int64_t longestWait = 65535;

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Splits a wait too long for one command's 16 bits: 65550 samples go out as 65510 and 40, not
// 65535 and 15. Zero or less emits nothing.
void PutWait(std::vector<uint8_t>& bytes, int64_t samples) {
  while (samples > 0) {
    int64_t part = std::min(samples, longestWait);
    // Never leave a remainder too short for the player to honour.
    if (samples - part > 0 && samples - part < shortestVgmWaitSamples)
      part = samples - shortestVgmWaitSamples;
    bytes.push_back(waitSamples);
    bytes.push_back(static_cast<uint8_t>(part & 0xFF));
    bytes.push_back(static_cast<uint8_t>(part >> 8));
    samples -= part;
  }
}

}  // namespace

// Rounds to the nearest sample: 1 ms is 44.1 samples and gives 44. EncodeVgm converts absolute
// times and subtracts, so rounding errors do not add up from write to write. The product overflows
// beyond about 58 hours.
int64_t VgmSampleAt(int64_t timeNs) {
  return (timeNs * vgmSampleRate + 500000000) / 1000000000;
}

std::vector<uint8_t> EncodeVgm(const std::vector<FmRegisterWrite>& writes, int64_t endNs,
                               const VgmLoop* loop) {
  std::vector<uint8_t> bytes(headerBytes, 0);
  bytes[0] = 'V';
  bytes[1] = 'g';
  bytes[2] = 'm';
  bytes[3] = ' ';
  Put32(bytes, 0x08, 0x151);
  Put32(bytes, 0x34, static_cast<uint32_t>(headerBytes - 0x34));
  Put32(bytes, 0x50, vgmYm3812ClockHz);
  int64_t waited = 0;
  size_t loopOffset = 0;
  int64_t loopSample = 0;
  // The loop starts on a sample of its own, so the wait before it is paid out in full.
  const auto markLoop = [&] {
    // The data may already have waited past startNs; taking the later of the two keeps the wait
    // from going negative.
    loopSample = std::max(waited, VgmSampleAt(loop->startNs));
    PutWait(bytes, loopSample - waited);
    waited = loopSample;
    loopOffset = bytes.size();
  };
  for (size_t i = 0; i < writes.size(); ++i) {
    const FmRegisterWrite& write = writes[i];
    if (loop != nullptr && i == loop->firstWrite) markLoop();
    const int64_t due = VgmSampleAt(write.timeNs);
    // A short gap leaves waited where it is, so the next gap takes it in: writes due at samples 0,
    // 30 and 50 become two writes, a wait of 50, then the third.
    if (due - waited >= shortestVgmWaitSamples) {
      PutWait(bytes, due - waited);
      waited = due;
    }
    bytes.push_back(writeYm3812);
    bytes.push_back(write.reg);
    bytes.push_back(write.value);
  }
  // No write has this index, so the loop point goes after the last one and the loop holds only the
  // closing wait.
  if (loop != nullptr && loop->firstWrite >= writes.size()) markLoop();
  const int64_t total = std::max(waited, VgmSampleAt(endNs));
  PutWait(bytes, total - waited);
  bytes.push_back(endOfData);
  Put32(bytes, 0x04, static_cast<uint32_t>(bytes.size() - 4));
  Put32(bytes, 0x18, static_cast<uint32_t>(total));
  // A marked loop point lies at headerBytes or later, so zero can stand for no loop.
  if (loopOffset != 0) {
    Put32(bytes, 0x1C, static_cast<uint32_t>(loopOffset - 0x1C));
    Put32(bytes, 0x20, static_cast<uint32_t>(total - loopSample));
  }
  return bytes;
}
