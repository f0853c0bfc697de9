// The emulated chip as a YM3812: its pitch, its waveform rule, and a mix that never clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "music/fm_chip.h"
#include "platform/fm_output.h"

namespace {

struct Emulator {
  FmEmulator* chip = CreateFmEmulator(fmSampleRate);
  ~Emulator() { DestroyFmEmulator(chip); }
  void Write(int reg, int value) {
    FmEmulatorWrite(chip, static_cast<uint8_t>(reg), static_cast<uint8_t>(value));
  }
  std::vector<int16_t> Render(int frames) {
    std::vector<int16_t> stereo(2 * static_cast<size_t>(frames));
    FmEmulatorRender(chip, stereo.data(), frames);
    return stereo;
  }
};

// A plain sine voice on chip channel 0..8: modulator silent, carrier loudest, sustained.
void ProgramSine(Emulator& e, int chipChannel, int carrierLevel = 0) {
  const int m = ModulatorOffset(chipChannel + 1);
  e.Write(0x20 + m, 0x21);
  e.Write(0x23 + m, 0x21);
  e.Write(0x40 + m, 0x3F);
  e.Write(0x43 + m, carrierLevel);
  e.Write(0x60 + m, 0xF0);
  e.Write(0x63 + m, 0xF0);
  e.Write(0x80 + m, 0x0F);
  e.Write(0x83 + m, 0x0F);
}

void KeyOn(Emulator& e, int chipChannel, int fNumber, int block) {
  e.Write(0xA0 + chipChannel, fNumber & 0xFF);
  e.Write(0xB0 + chipChannel, 0x20 | (block << 2) | (fNumber >> 8));
}

std::vector<int16_t> Left(const std::vector<int16_t>& stereo) {
  std::vector<int16_t> left(stereo.size() / 2);
  for (size_t i = 0; i < left.size(); ++i) left[i] = stereo[2 * i];
  return left;
}

// Frequency from the first and last upward zero crossings, placed between samples.
double MeasuredHz(const std::vector<int16_t>& samples) {
  double first = -1.0;
  double last = -1.0;
  int crossings = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      const double at =
          (i - 1) + static_cast<double>(-samples[i - 1]) / (samples[i] - samples[i - 1]);
      if (first < 0.0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return (crossings - 1) * fmSampleRate / (last - first);
}

struct PitchCase {
  int fNumber;
  int block;
  double expectedHz;  // the chip's relation: fNumber * 49716 / 2^(20 - block)
};

void PrintTo(const PitchCase& c, std::ostream* os) {
  *os << "fNumber 0x" << std::hex << c.fNumber << std::dec << ", block " << c.block << ", "
      << c.expectedHz << " Hz";
}

class EmulatorPitch : public testing::TestWithParam<PitchCase> {};

TEST_P(EmulatorPitch, MatchesTheChipsFrequencyRelation) {
  Emulator e;
  ProgramSine(e, 4);
  KeyOn(e, 4, GetParam().fNumber, GetParam().block);
  const std::vector<int16_t> stereo = e.Render(fmSampleRate);
  const std::vector<int16_t> left = Left(stereo);
  EXPECT_NEAR(MeasuredHz(left), GetParam().expectedHz, 0.2);
  for (size_t i = 0; i < left.size(); ++i)
    ASSERT_EQ(stereo[2 * i], stereo[2 * i + 1]) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Notes, EmulatorPitch,
                         testing::Values(PitchCase{0x241, 4, 437.71},  // A, the tuning note
                                         PitchCase{0x16B, 4, 275.21},  // C sharp, lowest of a block
                                         PitchCase{0x2AE, 4, 520.41},  // C, highest of a block
                                         PitchCase{0x241, 5, 875.42}),  // A an octave up
                         [](const testing::TestParamInfo<PitchCase>& info) {
                           return "FNumber" + std::to_string(info.param.fNumber) + "Block" +
                                  std::to_string(info.param.block);
                         });

TEST(Emulator, WaveformWritesAreIgnoredUnlessRegisterOneEnablesThem) {
  const auto play = [](bool enableWaveforms, bool writeWaveforms) {
    Emulator e;
    if (enableWaveforms) e.Write(0x01, 0x20);
    ProgramSine(e, 0);
    if (writeWaveforms) {
      e.Write(0xE0, 0x01);
      e.Write(0xE3, 0x02);
    }
    KeyOn(e, 0, 0x241, 4);
    return e.Render(4410);
  };
  EXPECT_EQ(play(false, true), play(false, false));
  // The check means something: with the enable bit the same writes change the sound.
  EXPECT_NE(play(true, true), play(true, false));
}

TEST(Emulator, NineVoicesAtFullLevelAddUpWithoutClipping) {
  const auto play = [](int voices) {
    Emulator e;
    for (int c = 0; c < voices; ++c) ProgramSine(e, c);
    for (int c = 0; c < voices; ++c) KeyOn(e, c, 0x241, 4);
    return Left(e.Render(fmSampleRate / 4));
  };
  const std::vector<int16_t> one = play(1);
  const std::vector<int16_t> nine = play(9);
  int peak = 0;
  int worstError = 0;
  for (size_t i = 0; i < one.size(); ++i) {
    worstError = std::max(worstError, std::abs(nine[i] - 9 * one[i]));
    peak = std::max(peak, std::abs(static_cast<int>(nine[i])));
  }
  // Nine voices in step are nine times one voice, give or take the cores' and the mix's
  // rounding; a clipped peak would be thousands off.
  EXPECT_LE(worstError, 24);
  // And the mix uses the whole range for them.
  EXPECT_GT(peak, 32000);
}

TEST(Emulator, ChannelsOfEveryCoreSoundAndFallSilentAfterKeyOff) {
  for (int c = 0; c < 9; ++c) {
    Emulator e;
    ProgramSine(e, c);
    KeyOn(e, c, 0x241, 4);
    const std::vector<int16_t> on = Left(e.Render(2205));
    EXPECT_GT(*std::max_element(on.begin(), on.end()), 3000) << "chip channel " << c;
    e.Write(0xB0 + c, 0);
    e.Render(4410);
    const std::vector<int16_t> off = Left(e.Render(441));
    EXPECT_TRUE(std::all_of(off.begin(), off.end(), [](int16_t s) { return s == 0; }))
        << "chip channel " << c;
  }
}

}  // namespace
