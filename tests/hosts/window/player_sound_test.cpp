// The volume and mute keys on the sound after the chip, and the soft edges of a pause's hold:
// levels reached without a click, silence that is silent, untouched sound left untouched.
#include "hosts/window/audio/player_sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int bufferFrames = 512;
constexpr int16_t level = 10000;

std::vector<int16_t> Steady(int frames) {
  return std::vector<int16_t>(2 * static_cast<size_t>(frames), level);
}

// Buffers of a steady level through the shaping, one after another, joined.
std::vector<int16_t> Shape(int buffers, int sampleRateHz) {
  std::vector<int16_t> all;
  for (int b = 0; b < buffers; ++b) {
    std::vector<int16_t> frames = Steady(bufferFrames);
    ShapePlayerSound(frames.data(), bufferFrames, sampleRateHz);
    all.insert(all.end(), frames.begin(), frames.end());
  }
  return all;
}

int LargestStep(const std::vector<int16_t>& frames) {
  int largest = 0;
  for (size_t i = 2; i < frames.size(); i += 2) {
    largest = std::max(largest, std::abs(frames[i] - frames[i - 2]));
  }
  return largest;
}

void Reset() {
  ResetSoundShaping();
  SetSoundVolume(100);
  SetSoundMuted(false);
}

struct StepCase {
  int from;
  int steps;
  int expected;
};

TEST(PlayerSoundTest, VolumeKeysStepByTenWithinTheRange) {
  const StepCase cases[] = {
      {100, -1, 90}, {90, 1, 100}, {100, 1, 100}, {0, -1, 0},
      {10, -1, 0},   {75, 1, 80},  // a level set between steps goes to the neighbouring step
      {75, -1, 70},  {5, -1, 0},   {3, 1, 10},
  };
  for (const StepCase& c : cases) {
    SetSoundVolume(c.from);
    EXPECT_EQ(StepSoundVolume(c.steps), c.expected) << c.from << " " << c.steps;
    EXPECT_EQ(SoundVolume(), c.expected) << c.from << " " << c.steps;
  }
  SetSoundVolume(250);
  EXPECT_EQ(SoundVolume(), 100);
  Reset();
}

TEST(PlayerSoundTest, FullVolumeLeavesTheSoundAsTheChipMadeIt) {
  Reset();
  std::vector<int16_t> frames(2 * bufferFrames);
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<int16_t>(i * 977 % 65536);
  const std::vector<int16_t> made = frames;
  ShapePlayerSound(frames.data(), bufferFrames, fmSampleRate);
  EXPECT_EQ(frames, made);
}

// The glide takes its time at whatever rate the device runs.
TEST(PlayerSoundTest, VolumeAndMuteGlideToTheirLevelAndHoldIt) {
  for (const int rateHz : {44100, 48000}) {
    SCOPED_TRACE(rateHz);
    const int glideFrames = FramesInMs(levelGlideMs, rateHz);
    Reset();
    SetSoundVolume(50);
    // The first buffer starts at its level: the sound was not playing before.
    std::vector<int16_t> half = Shape(1, rateHz);
    EXPECT_EQ(half.front(), level / 4);
    EXPECT_EQ(half.back(), level / 4);

    SetSoundMuted(true);
    const std::vector<int16_t> muting = Shape(2, rateHz);
    EXPECT_GT(muting[2 * (glideFrames - 2)], 0) << "a mute glides down rather than cutting";
    EXPECT_LE(LargestStep(muting), level / 4 / glideFrames + 2);
    for (int f = glideFrames; f < 2 * bufferFrames; ++f) ASSERT_EQ(muting[2 * f], 0) << f;
    const std::vector<int16_t> muted = Shape(3, rateHz);
    for (int16_t sample : muted) ASSERT_EQ(sample, 0);

    SetSoundMuted(false);
    SetSoundVolume(100);
    const std::vector<int16_t> back = Shape(2, rateHz);
    EXPECT_LE(LargestStep(back), level / glideFrames + 2);
    EXPECT_LT(back[2 * (glideFrames - 2)], level);
    EXPECT_EQ(back[back.size() - 1], level);
    EXPECT_EQ(back[2 * glideFrames], level);
  }
  Reset();
}

TEST(PlayerSoundTest, AHoldFadesOutBeforeItAndInAfterIt) {
  constexpr int holdEdgeFrames = FramesInMs(holdEdgeMs, fmSampleRate);
  Reset();
  FmStream stream;
  stream.emulator = CreateFmEmulator(fmSampleRate);
  // The chip's frames up to the hold stand as rendered; from the hold on it is held.
  std::vector<int16_t> first = Steady(bufferFrames);
  FmBuffer buffer = BeginFmBuffer(stream, first.data(), bufferFrames);
  const int holdAt = 300;
  buffer.filledFrames = holdAt;
  ASSERT_TRUE(ApplyPlayerHoldInBuffer(stream, buffer, buffer.firstFrame + holdAt, true));
  FinishFmBuffer(stream, buffer);
  ShapePlayerSound(first.data(), bufferFrames, fmSampleRate);
  EXPECT_EQ(first[2 * (holdAt - holdEdgeFrames - 1)], level);
  EXPECT_LT(first[2 * (holdAt - 1)], level / holdEdgeFrames + 2);
  EXPECT_LE(LargestStep(first), level / holdEdgeFrames + 2);
  for (int f = holdAt; f < bufferFrames; ++f) ASSERT_EQ(first[2 * f], 0) << f;

  // Let go in the next buffer: silent up to there, then back to the level over the edge.
  std::vector<int16_t> second = Steady(bufferFrames);
  buffer = BeginFmBuffer(stream, second.data(), bufferFrames);
  const int releaseAt = 200;
  std::fill(second.begin(), second.begin() + 2 * releaseAt, 0);
  buffer.filledFrames = releaseAt;
  ASSERT_TRUE(ApplyPlayerHoldInBuffer(stream, buffer, buffer.firstFrame + releaseAt, false));
  buffer.filledFrames = bufferFrames;
  ShapePlayerSound(second.data(), bufferFrames, fmSampleRate);
  EXPECT_FALSE(stream.held);
  EXPECT_LT(second[2 * releaseAt], level / holdEdgeFrames + 2);
  EXPECT_LE(LargestStep(second), level / holdEdgeFrames + 2);
  EXPECT_EQ(second[2 * (releaseAt + holdEdgeFrames)], level);
  EXPECT_EQ(second.back(), level);
  DestroyFmEmulator(stream.emulator);
  Reset();
}

}  // namespace
