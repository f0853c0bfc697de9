// Writes applied at their own frame whatever the buffer size: the property the window's
// sound and the replay's WAV both rest on.
#include "fm/stream.h"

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

int LatencyFrames() {
  FmEmulator* emulator = CreateFmEmulator(fmSampleRate);
  const int latency = FmEmulatorLatencyFrames(emulator);
  DestroyFmEmulator(emulator);
  return latency;
}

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
  // The same up to where the rate converter's filter first reaches the restrike, its
  // latency before it.
  const int reachFrames = LatencyFrames();
  for (int f = 0; f < 1503 - reachFrames; ++f) {
    ASSERT_EQ(all[2 * f], keyOffOnly[2 * f]) << "frame " << f;
  }
  int differing = 0;
  for (int f = 1503; f < 2100; ++f) differing += all[2 * f] != keyOffOnly[2 * f];
  EXPECT_GT(differing, 500);
  // Nothing before the first key-on (and the converter's reach ahead of it).
  for (int f = 0; f < 700 - reachFrames; ++f) ASSERT_EQ(all[2 * f], 0) << "frame " << f;
  EXPECT_NE(all[2 * 702], 0);
}

TEST(FmStream, LateWritesGoInAtOnceInOrderAndEarlyOnesWait) {
  FmStream stream;
  stream.emulator = CreateFmEmulator(fmSampleRate);
  // Each write goes in this long before it is due, to be heard on its frame.
  const int latency = FmEmulatorLatencyFrames(stream.emulator);
  EXPECT_GT(latency, 0);
  std::vector<int16_t> frames(2 * 256);
  FmBuffer first = BeginFmBuffer(stream, frames.data(), 256);
  // The next buffer's.
  EXPECT_FALSE(ApplyFmWriteInBuffer(stream, first, 256 + latency, 0xB0, 0x32));
  FinishFmBuffer(stream, first);
  EXPECT_EQ(stream.renderedFrames, 256);

  FmBuffer second = BeginFmBuffer(stream, frames.data(), 256);
  EXPECT_EQ(second.firstFrame, 256);
  // Due long ago: rendered nothing more and applied at the buffer's start.
  EXPECT_TRUE(ApplyFmWriteInBuffer(stream, second, 3, 0x20, 0x21));
  EXPECT_EQ(second.filledFrames, 0);
  EXPECT_TRUE(ApplyFmWriteInBuffer(stream, second, 300 + latency, 0x23, 0x21));
  EXPECT_EQ(second.filledFrames, 44);
  // Due before the one just applied: it still comes after it.
  EXPECT_TRUE(ApplyFmWriteInBuffer(stream, second, 290 + latency, 0x43, 0x00));
  EXPECT_EQ(second.filledFrames, 44);
  FinishFmBuffer(stream, second);
  EXPECT_EQ(second.filledFrames, 256);
  EXPECT_EQ(stream.renderedFrames, 512);
  DestroyFmEmulator(stream.emulator);
}

// The chip held from holdFrame for heldFrames (writes due later wait as long), in buffers
// of one size: what a pause does to the window's sound.
std::vector<int16_t> RenderWithHold(const std::vector<DueWrite>& writes, int64_t holdFrame,
                                    int64_t heldFrames, int bufferFrames, int totalFrames,
                                    int64_t& renderedFrames) {
  FmStream stream;
  stream.emulator = CreateFmEmulator(fmSampleRate);
  std::vector<int16_t> out(2 * static_cast<size_t>(totalFrames));
  size_t next = 0;
  int holdsApplied = 0;
  for (int start = 0; start < totalFrames; start += bufferFrames) {
    FmBuffer buffer =
        BeginFmBuffer(stream, out.data() + 2 * start, std::min(bufferFrames, totalFrames - start));
    for (;;) {
      // Writes due from the hold on wait as long as it lasts; with none left, the holds alone.
      const bool writesLeft = next < writes.size();
      const int64_t writeFrame = writesLeft ? writes[next].frame : 0;
      const int64_t shifted = !writesLeft               ? INT64_MAX
                              : writeFrame >= holdFrame ? writeFrame + heldFrames
                                                        : writeFrame;
      const int64_t holdAt = holdsApplied == 0 ? holdFrame : holdFrame + heldFrames;
      if (holdsApplied < 2 && holdAt <= shifted) {
        if (!ApplyFmHoldInBuffer(stream, buffer, holdAt, holdsApplied == 0)) break;
        ++holdsApplied;
      } else if (writesLeft) {
        if (!ApplyFmWriteInBuffer(stream, buffer, shifted, writes[next].reg, writes[next].value))
          break;
        ++next;
      } else {
        break;
      }
    }
    FinishFmBuffer(stream, buffer);
  }
  renderedFrames = stream.renderedFrames;
  DestroyFmEmulator(stream.emulator);
  return out;
}

struct HoldCase {
  const char* name;
  int64_t holdFrame;
  int64_t heldFrames;
  int bufferFrames;
};

// A write is made the converter's latency before it is heard, so one due that soon after a
// hold begins reaches a chip that already stands still: the key-off lies past that.
TEST(FmStream, AHeldChipIsSilentAndGoesOnExactlyWhereItStood) {
  const HoldCase cases[] = {
      {"during a note, buffers of 512", 1000, 800, 512},
      {"held and let go within one buffer", 1000, 100, 4096},
      {"at a buffer's edge", 1024, 512, 512},
      {"across a key-off", 1400 - LatencyFrames(), 2000, 300},
      {"before the first key-on", 100, 50, 64},
  };
  const int unheldFrames = 4000;
  const std::vector<int16_t> reference = Render(voiceAndNotes, 1, unheldFrames);
  for (const HoldCase& c : cases) {
    const int total = unheldFrames + static_cast<int>(c.heldFrames);
    int64_t rendered = 0;
    const std::vector<int16_t> held =
        RenderWithHold(voiceAndNotes, c.holdFrame, c.heldFrames, c.bufferFrames, total, rendered);
    // The held frames are counted like any others: the stream keeps the device's pace.
    EXPECT_EQ(rendered, total) << c.name;
    for (int64_t f = 0; f < total; ++f) {
      int16_t expected = 0;
      if (f < c.holdFrame) {
        expected = reference[2 * f];
      } else if (f >= c.holdFrame + c.heldFrames) {
        expected = reference[2 * (f - c.heldFrames)];
      }
      ASSERT_EQ(held[2 * f], expected) << c.name << ", frame " << f;
    }
  }
}

}  // namespace
