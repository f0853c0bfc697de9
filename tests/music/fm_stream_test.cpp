// Writes applied at their own frame whatever the buffer size: the property the window's
// sound and the replay's WAV both rest on.
#include "platform/fm_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "music/fm_chip.h"

namespace {

struct DueWrite {
  int64_t frame;
  uint8_t reg;
  uint8_t value;
};

// A sine voice on channel 1, then a note keyed off and on again inside few frames.
const std::vector<DueWrite> voiceAndNotes = {
    {0, 0x20, 0x21},    {0, 0x23, 0x21},    {0, 0x40, 0x3F},    {0, 0x43, 0x00},
    {0, 0x60, 0xF0},    {0, 0x63, 0xF0},    {0, 0x80, 0x0F},    {0, 0x83, 0x0F},
    {0, 0xA0, 0x41},    {700, 0xB0, 0x32},  {1500, 0xB0, 0x12}, {1503, 0xB0, 0x32},
    {2100, 0xA0, 0x81}, {2100, 0xB0, 0x31}, {3000, 0xB0, 0x11},
};

// Renders the writes in buffers of one size, each write offered until its buffer comes.
std::vector<int16_t> Render(const std::vector<DueWrite>& writes, int bufferFrames,
                            int totalFrames) {
  FmStream stream;
  stream.emulator = CreateFmEmulator(fmSampleRate);
  std::vector<int16_t> out(2 * static_cast<size_t>(totalFrames));
  size_t next = 0;
  for (int start = 0; start < totalFrames; start += bufferFrames) {
    FmBuffer buffer =
        BeginFmBuffer(stream, out.data() + 2 * start, std::min(bufferFrames, totalFrames - start));
    while (next < writes.size() && ApplyFmWriteInBuffer(stream, buffer, writes[next].frame,
                                                        writes[next].reg, writes[next].value)) {
      ++next;
    }
    FinishFmBuffer(stream, buffer);
  }
  DestroyFmEmulator(stream.emulator);
  return out;
}

class BufferSize : public testing::TestWithParam<int> {};

TEST_P(BufferSize, GivesTheSameSoundAsOneFrameAtATime) {
  const std::vector<int16_t> reference = Render(voiceAndNotes, 1, 4000);
  EXPECT_EQ(Render(voiceAndNotes, GetParam(), 4000), reference);
}

INSTANTIATE_TEST_SUITE_P(Frames, BufferSize, testing::Values(7, 64, 512, 1024, 4096),
                         [](const testing::TestParamInfo<int>& info) {
                           return "Frames" + std::to_string(info.param);
                         });

TEST(FmStream, KeyOffAndKeyOnInOneBufferAreBothHeard) {
  // The re-struck note inside one 4096-frame buffer sounds just as it does with the key-off
  // alone: silence from the key-off is the release; then the attack comes back at 1503.
  const std::vector<int16_t> all = Render(voiceAndNotes, 4096, 4000);
  std::vector<DueWrite> withoutRestrike = voiceAndNotes;
  withoutRestrike.erase(withoutRestrike.begin() + 11);
  const std::vector<int16_t> keyOffOnly = Render(withoutRestrike, 4096, 4000);
  for (int f = 0; f < 1503; ++f) ASSERT_EQ(all[2 * f], keyOffOnly[2 * f]) << "frame " << f;
  int differing = 0;
  for (int f = 1503; f < 2100; ++f) differing += all[2 * f] != keyOffOnly[2 * f];
  EXPECT_GT(differing, 500);
  // Nothing before the first key-on.
  for (int f = 0; f < 700; ++f) ASSERT_EQ(all[2 * f], 0) << "frame " << f;
  EXPECT_NE(all[2 * 702], 0);
}

TEST(FmStream, LateWritesGoInAtOnceInOrderAndEarlyOnesWait) {
  FmStream stream;
  stream.emulator = CreateFmEmulator(fmSampleRate);
  std::vector<int16_t> frames(2 * 256);
  FmBuffer first = BeginFmBuffer(stream, frames.data(), 256);
  EXPECT_FALSE(ApplyFmWriteInBuffer(stream, first, 256, 0xB0, 0x32));  // the next buffer's
  FinishFmBuffer(stream, first);
  EXPECT_EQ(stream.renderedFrames, 256);

  FmBuffer second = BeginFmBuffer(stream, frames.data(), 256);
  EXPECT_EQ(second.firstFrame, 256);
  // Due long ago: rendered nothing more and applied at the buffer's start.
  EXPECT_TRUE(ApplyFmWriteInBuffer(stream, second, 3, 0x20, 0x21));
  EXPECT_EQ(second.filledFrames, 0);
  EXPECT_TRUE(ApplyFmWriteInBuffer(stream, second, 300, 0x23, 0x21));
  EXPECT_EQ(second.filledFrames, 44);
  // Due before the one just applied: it still comes after it.
  EXPECT_TRUE(ApplyFmWriteInBuffer(stream, second, 290, 0x43, 0x00));
  EXPECT_EQ(second.filledFrames, 44);
  FinishFmBuffer(stream, second);
  EXPECT_EQ(second.filledFrames, 256);
  EXPECT_EQ(stream.renderedFrames, 512);
  DestroyFmEmulator(stream.emulator);
}

}  // namespace
