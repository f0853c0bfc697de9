// The replay's WAV: each register write heard at its own sample, the same every time.
#include "writers/fm_wav.h"

#include <cstring>
#include <vector>

#include "fm/emulator.h"
#include "fm/register_write.h"
#include "support/music_test_support.h"

using namespace music_test;

namespace {

// Renders short lists of register writes to WAV files in a test folder and checks the bytes that
// come out. NoteWrites builds the input, Le32 and Le16 pick little-endian header fields out of the
// raw file, and the onset test compares where sound begins with the times of the key-on writes.
// Neither reader checks its bounds, so a test asserts the file size before using them.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is widened to unsigned before the shift, because a value of 0x80 or more shifted
  // by 24 does not fit an int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// A sine voice on channel 1, keyed on and off at the given times (ns).
std::vector<FmRegisterWrite> NoteWrites(const std::vector<std::pair<int64_t, int64_t>>& notes) {
  std::vector<FmRegisterWrite> writes;
  const std::pair<int, int> voice[] = {{0x20, 0x21}, {0x23, 0x21}, {0x40, 0x3F},
                                       {0x43, 0x00}, {0x60, 0xF0}, {0x63, 0xF0},
                                       {0x80, 0x0F}, {0x83, 0x0F}, {0xA0, 0x41}};
  // The whole voice is set at time 0, ahead of the first key-on. Notes follow in the order given,
  // so callers list them by time.
  for (const auto& [reg, value] : voice)
    writes.push_back({0, static_cast<uint8_t>(reg), static_cast<uint8_t>(value)});
  for (const auto& [onNs, offNs] : notes) {
    // The two values differ only in bit 0x20, which keys the note, so the pitch bits stay the same
    // through the release.
    writes.push_back({onNs, 0xB0, 0x32});
    writes.push_back({offNs, 0xB0, 0x12});
  }
  return writes;
}

TEST(FmRender, WavHeaderAndLengthFollowTheEndTime) {
  const auto path = TestFolder() / "out.wav";
  const int64_t endNs = 500'000'000;
  ASSERT_TRUE(RenderFmWritesToWav(NoteWrites({{100'000'000, 200'000'000}}), endNs, path.string()));
  const std::vector<uint8_t> b = ReadBytes(path);
  // The checks below read up to byte 43, so a shorter file has to end the test here.
  ASSERT_GE(b.size(), 44u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le16(b, 20), 1);  // PCM
  EXPECT_EQ(Le16(b, 22), 2);  // stereo
  EXPECT_EQ(Le32(b, 24), static_cast<uint32_t>(fmSampleRate));
  EXPECT_EQ(Le32(b, 28), static_cast<uint32_t>(fmSampleRate) * 4);
  EXPECT_EQ(Le16(b, 32), 4);
  EXPECT_EQ(Le16(b, 34), 16);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  // 500,000,000 ns is half a second, hence half the sample rate in frames of four bytes.
  const uint32_t frames = fmSampleRate / 2;
  EXPECT_EQ(Le32(b, 40), frames * 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
  EXPECT_EQ(Le32(b, 4), 36 + frames * 4);
  EXPECT_EQ(b.size(), 44u + frames * 4);
}

TEST(FmRender, NoteOnsetsLandOnTheSampleOfTheirWrite) {
  // Onsets at awkward times, each after the previous note has died away.
  const std::vector<int64_t> onsets = {50'000'000, 123'456'789, 333'333'333, 700'001'000};
  std::vector<std::pair<int64_t, int64_t>> notes;
  // Each note is held for 20 ms, which leaves at least 53 ms of release before the next onset.
  for (int64_t on : onsets) notes.push_back({on, on + 20'000'000});
  const auto path = TestFolder() / "onsets.wav";
  ASSERT_TRUE(RenderFmWritesToWav(NoteWrites(notes), 1'000'000'000, path.string()));
  const std::vector<size_t> heard = SoundOnsetFrames(ReadWavLeft(path));
  // A missing or extra onset ends the test, as the loop pairs the two lists by index.
  ASSERT_EQ(heard.size(), onsets.size());
  for (size_t n = 0; n < onsets.size(); ++n) {
    const double intendedFrame = onsets[n] * 1e-9 * fmSampleRate;
    // Within two samples (0.05 ms): the write's own sample, and a sine starting at zero.
    EXPECT_NEAR(static_cast<double>(heard[n]), intendedFrame, 2.0) << "note " << n;
  }
}

TEST(FmRender, SameWritesGiveTheSameFile) {
  const auto folder = TestFolder();
  const auto writes = NoteWrites({{10'000'000, 300'000'000}, {400'000'000, 450'000'000}});
  ASSERT_TRUE(RenderFmWritesToWav(writes, 600'000'000, (folder / "a.wav").string()));
  ASSERT_TRUE(RenderFmWritesToWav(writes, 600'000'000, (folder / "b.wav").string()));
  EXPECT_EQ(ReadBytes(folder / "a.wav"), ReadBytes(folder / "b.wav"));
}

TEST(FmRender, AnUnwritablePathIsReported) {
  EXPECT_FALSE(
      RenderFmWritesToWav({}, 1'000'000, (TestFolder() / "no" / "such" / "x.wav").string()));
}

}  // namespace
