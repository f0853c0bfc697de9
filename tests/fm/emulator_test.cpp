// The emulated chip as a YM3812, on each core: its pitch, its waveform rule, a mix that never
// clips, and the one level both cores are brought to.
#include "fm/emulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "music/fm_chip.h"
#include "support/sound_measure.h"

using namespace sound_measure;

namespace {

constexpr FmCore bothCores[] = {FmCore::Nuked, FmCore::Mame};

struct Emulator {
  explicit Emulator(FmCore core) : chip(CreateFmEmulatorWithCore(core, fmSampleRate)) {}
  ~Emulator() { DestroyFmEmulator(chip); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;
  void Write(int reg, int value) {
    FmEmulatorWrite(chip, static_cast<uint8_t>(reg), static_cast<uint8_t>(value));
  }
  std::vector<int16_t> Render(int frames) {
    std::vector<int16_t> stereo(2 * static_cast<size_t>(frames));
    FmEmulatorRender(chip, stereo.data(), frames);
    return stereo;
  }
  FmEmulator* chip;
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

std::string CoreName(FmCore core) {
  return FmCoreName(core);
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

class EmulatorPitch : public testing::TestWithParam<std::tuple<FmCore, PitchCase>> {};

TEST_P(EmulatorPitch, MatchesTheChipsFrequencyRelation) {
  const auto& [core, note] = GetParam();
  Emulator e(core);
  ProgramSine(e, 4);
  KeyOn(e, 4, note.fNumber, note.block);
  const std::vector<int16_t> stereo = e.Render(fmSampleRate);
  // The held note, past its onset (where the rate converter's filter rings ahead of it).
  const std::vector<double> left = LeftChannel(stereo);
  const std::vector<double> held(left.begin() + fmSampleRate / 10, left.end());
  EXPECT_NEAR(MeasuredHz(held, fmSampleRate), note.expectedHz, 0.2);
  for (size_t i = 0; i < stereo.size() / 2; ++i)
    ASSERT_EQ(stereo[2 * i], stereo[2 * i + 1]) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Notes, EmulatorPitch,
                         testing::Combine(testing::ValuesIn(bothCores),
                                          testing::Values(PitchCase{0x241, 4, 437.71},  // A
                                                          PitchCase{0x16B, 4, 275.21},  // C sharp
                                                          PitchCase{0x2AE, 4, 520.41},  // C
                                                          PitchCase{0x241, 5, 875.42})),
                         [](const auto& info) {
                           const PitchCase& note = std::get<1>(info.param);
                           return CoreName(std::get<0>(info.param)) + "_FNumber" +
                                  std::to_string(note.fNumber) + "Block" +
                                  std::to_string(note.block);
                         });

class EmulatorCore : public testing::TestWithParam<FmCore> {};

TEST_P(EmulatorCore, WaveformWritesAreIgnoredUnlessRegisterOneEnablesThem) {
  const auto play = [](bool enableWaveforms, bool writeWaveforms) {
    Emulator e(GetParam());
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

TEST_P(EmulatorCore, ChannelsOfEveryCoreSoundAndFallSilentAfterKeyOff) {
  for (int c = 0; c < 9; ++c) {
    Emulator e(GetParam());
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

TEST_P(EmulatorCore, OneVoiceAtFullLevelPeaksAtTheSharedLevel) {
  Emulator e(GetParam());
  ProgramSine(e, 0);
  e.Write(0x60, 0x00);  // the modulator never rises: the carrier's sine alone
  KeyOn(e, 0, 0x241, 4);
  e.Render(fmSampleRate / 10);
  // Past the key-on, the high-pass settled: the voice's own peak.
  EXPECT_NEAR(PeakDbfs(LeftChannel(e.Render(fmSampleRate / 2))), -20.3, 0.05);
}

TEST_P(EmulatorCore, TheFirstNoteAfterARestStartsOnItsOwnSampleAsOnAChipNeverAtRest) {
  // Two chips play the same note at the same frame, an odd one far from any grid. The
  // first has rested a second since its last note died away, and so was not emulated; the
  // second never rests, for a silent voice keyed on (attack rate 0) on another channel.
  Emulator rested(GetParam());
  Emulator busy(GetParam());
  ProgramSine(rested, 0);
  ProgramSine(busy, 0);
  KeyOn(rested, 0, 0x241, 4);
  rested.Render(2000);
  rested.Write(0xB0, 0x12);
  busy.Write(0x68, 0x00);
  busy.Write(0x6B, 0x00);
  KeyOn(busy, 3, 0, 0);
  const int noteFrame = fmSampleRate + 1237;
  const std::vector<int16_t> restedBefore = Left(rested.Render(noteFrame - 2000));
  busy.Render(noteFrame);
  EXPECT_FALSE(FmEmulatorSounding(rested.chip));
  EXPECT_TRUE(FmEmulatorSounding(busy.chip));
  EXPECT_TRUE(std::all_of(restedBefore.end() - fmSampleRate / 2, restedBefore.end(),
                          [](int16_t s) { return s == 0; }));
  ProgramSine(rested, 1);
  ProgramSine(busy, 1);
  KeyOn(rested, 1, 0x2AE, 5);
  KeyOn(busy, 1, 0x2AE, 5);
  const std::vector<int16_t> afterRest = Left(rested.Render(fmSampleRate / 10));
  const std::vector<int16_t> neverRested = Left(busy.Render(fmSampleRate / 10));
  const auto first = std::find_if(afterRest.begin(), afterRest.end(), [](int16_t s) { return s; });
  EXPECT_LE(first - afterRest.begin(), FmEmulatorLatencyFrames(rested.chip) + 1)
      << "the note's first sound, frames after its write";
  // Sample for sample the same, but for the chip's least step: a released operator whose
  // F-number still runs gives -1 in its wave's negative half (Nuked keeps that quirk of the
  // die), and the rested chip's phases stood still while it was not emulated.
  ASSERT_EQ(afterRest.size(), neverRested.size());
  for (size_t i = 0; i < afterRest.size(); ++i) {
    ASSERT_NEAR(afterRest[i], neverRested[i], 1) << "frame " << i << " after the write";
  }
}

// The game's reset, as it changes songs: every register from 0x01 to 0xF4 written 0.
void ResetAsTheGameDoes(Emulator& e) {
  for (int reg = 0x01; reg <= 0xF4; ++reg) e.Write(reg, 0);
}

// A song change: a loud chord sounding, then the reset and the new song's first note at one
// frame. Against the same note started on a silent chip, the change may add only a short fade
// of the chord, no step larger than the chord's own and no thump after it.
TEST_P(EmulatorCore, ASongChangeFadesTheOldSoundOutWithoutAStepOrAThump) {
  constexpr int changeFrame = fmSampleRate / 2;
  const auto newSong = [](Emulator& e) {
    ProgramSine(e, 0);
    KeyOn(e, 0, 0x2AE, 5);
  };
  Emulator changed(GetParam());
  for (int channel = 0; channel < 6; ++channel) {
    ProgramSine(changed, channel);
    KeyOn(changed, channel, 0x16B + 0x40 * channel, 2);
  }
  std::vector<double> withChange = LeftChannel(changed.Render(changeFrame));
  ResetAsTheGameDoes(changed);
  newSong(changed);
  const std::vector<double> after = LeftChannel(changed.Render(fmSampleRate / 5));
  withChange.insert(withChange.end(), after.begin(), after.end());

  Emulator silent(GetParam());
  std::vector<double> alone = LeftChannel(silent.Render(changeFrame));
  ResetAsTheGameDoes(silent);
  newSong(silent);
  const std::vector<double> aloneAfter = LeftChannel(silent.Render(fmSampleRate / 5));
  alone.insert(alone.end(), aloneAfter.begin(), aloneAfter.end());

  double chordStep = 0.0;
  for (int f = changeFrame / 2; f < changeFrame; ++f) {
    chordStep = std::max(chordStep, std::fabs(withChange[f] - withChange[f - 1]));
  }
  // The change is heard the converter's latency after its writes.
  const int heardFrame = changeFrame + FmEmulatorLatencyFrames(changed.chip);
  double addedStep = 0.0;
  for (int f = heardFrame - 100; f < heardFrame + fmSampleRate / 100; ++f) {
    const double added = withChange[f] - alone[f];
    addedStep = std::max(addedStep, std::fabs(added - (withChange[f - 1] - alone[f - 1])));
  }
  EXPECT_LE(addedStep, chordStep) << "chord's own largest step " << chordStep * 32768 << " LSB";
  // From 10 ms after the change the fade is over: the new note sounds as it does alone.
  for (size_t f = heardFrame + fmSampleRate / 100; f < withChange.size(); ++f) {
    ASSERT_EQ(withChange[f], alone[f]) << "frame " << f - heardFrame << " after the change";
  }
}

INSTANTIATE_TEST_SUITE_P(Cores, EmulatorCore, testing::ValuesIn(bothCores),
                         [](const auto& info) { return CoreName(info.param); });

struct NineVoiceCase {
  const char* name;
  int fNumber;
  int block;
  // The chip computes its channels one after another, so high notes are not in step to
  // the sample, and nine of them do not add up to nine times one.
  bool inStep;
};

void PrintTo(const NineVoiceCase& c, std::ostream* os) {
  *os << c.name << ": fNumber 0x" << std::hex << c.fNumber << std::dec << ", block " << c.block;
}

class NineVoices : public testing::TestWithParam<std::tuple<FmCore, NineVoiceCase>> {};

TEST_P(NineVoices, AtFullLevelHeldPeakOneDecibelBelowFullScaleAndNeverClip) {
  const auto& [core, note] = GetParam();
  // Keyed on together, held half a second, keyed off and rung down; the held part is the
  // second quarter.
  const auto play = [&](int voices) {
    Emulator e(core);
    for (int c = 0; c < voices; ++c) ProgramSine(e, c);
    for (int c = 0; c < voices; ++c) KeyOn(e, c, note.fNumber, note.block);
    std::vector<double> sound = LeftChannel(e.Render(fmSampleRate / 2));
    for (int c = 0; c < voices; ++c) e.Write(0xB0 + c, note.block << 2);
    const std::vector<double> after = LeftChannel(e.Render(fmSampleRate / 4));
    sound.insert(sound.end(), after.begin(), after.end());
    return sound;
  };
  const auto held = [](const std::vector<double>& sound) {
    return std::vector<double>(sound.begin() + fmSampleRate / 4, sound.begin() + fmSampleRate / 2);
  };
  const std::vector<double> one = play(1);
  const std::vector<double> nine = play(9);
  EXPECT_LE(PeakDbfs(held(nine)), -1.0);
  // The high-pass lifts the first cycle after the key-on, and the key-off's, by up to
  // 0.8 dB; still no sample reaches full scale.
  EXPECT_LE(PeakDbfs(nine), -0.1);
  // Nine voices in step peak at nine times one (19.08 dB); a sum clipped anywhere on its
  // way would fall short.
  if (note.inStep) {
    EXPECT_NEAR(PeakDbfs(nine) - PeakDbfs(one), Decibels(9.0), 0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Notes, NineVoices,
    testing::Combine(testing::ValuesIn(bothCores),
                     testing::Values(NineVoiceCase{"TuningA", 0x241, 4, true},
                                     NineVoiceCase{"LowestOfBlock1", 0x16B, 1, true},
                                     NineVoiceCase{"AOfBlock1", 0x241, 1, true},
                                     NineVoiceCase{"TopOfBlock1", 0x2AE, 1, true},
                                     NineVoiceCase{"AOfBlock2", 0x241, 2, true},
                                     NineVoiceCase{"GOfBlock3", 0x202, 3, true},
                                     NineVoiceCase{"TopOfBlock7", 0x2AE, 7, false})),
    [](const auto& info) {
      return CoreName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
