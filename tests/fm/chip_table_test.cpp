// The chip's published behaviour, row by row, heard in the rendered sound of each core: a
// short register sequence, and what a YM3812 gives for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "fm/emulator.h"
#include "music/fm_chip.h"
#include "support/sound_measure.h"

using namespace sound_measure;

namespace {

constexpr double chipRateHz = 49716.0;  // the master clock over 72
constexpr double fullVoiceDbfs = -20.3;

// A register write, or a stretch of sound rendered; the judged stretches are what a row's
// expectation is checked against.
struct Step {
  int reg = -1;
  int value = 0;
  int renderMs = 0;
  bool judged = false;
};

using Steps = std::vector<Step>;

Steps operator+(Steps a, const Steps& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Steps Write(int reg, int value) {
  return {Step{reg, value, 0, false}};
}
Steps Wait(int ms) {
  return {Step{-1, 0, ms, false}};
}
Steps Judge(int ms) {
  return {Step{-1, 0, ms, true}};
}

// What the game's ResetFmChip writes: 0 into every register from 0x01 to 0xF4.
Steps ResetChip() {
  Steps steps;
  for (int reg = 0x01; reg <= 0xF4; ++reg) steps = steps + Write(reg, 0);
  return steps;
}

struct Voice {
  int carrierLevel = 0;
  int attack = 15;
  int release = 15;
  int modulatorAttack = 0;  // 0: the modulator never rises, the carrier sounds alone
};

// A sustained voice on chip channel 0..8 (multiplier 1, no key scaling).
Steps Program(int chipChannel, const Voice& v) {
  const int m = ModulatorOffset(chipChannel + 1);
  return Write(0x20 + m, 0x21) + Write(0x23 + m, 0x21) + Write(0x40 + m, 0x3F) +
         Write(0x43 + m, v.carrierLevel) + Write(0x60 + m, v.modulatorAttack << 4) +
         Write(0x63 + m, v.attack << 4) + Write(0x80 + m, 0x0F) + Write(0x83 + m, v.release);
}

Steps KeyOn(int chipChannel, int fNumber, int block) {
  return Write(0xA0 + chipChannel, fNumber & 0xFF) +
         Write(0xB0 + chipChannel, 0x20 | (block << 2) | (fNumber >> 8));
}

Steps KeyOff(int chipChannel, int fNumber, int block) {
  return Write(0xB0 + chipChannel, (block << 2) | (fNumber >> 8));
}

Steps EveryChannelKeyedOnThenOff() {
  Steps steps;
  for (int c = 0; c < 9; ++c) steps = steps + KeyOn(c, 0x241, 4);
  steps = steps + Wait(200);
  for (int c = 0; c < 9; ++c) steps = steps + KeyOff(c, 0x241, 4);
  return steps;
}

double NoteHz(int fNumber, int block) {
  return fNumber * chipRateHz / std::pow(2.0, 20 - block);
}

// The release's fall in dB a second by the chip's data sheet: 96 dB in 39.28 s at rate 4
// with a 3.6 MHz clock (the PC's is 3.579545 MHz), twice as fast for every 4 the rate goes
// up, and 1.25, 1.5, 1.75 times as fast between. The rate is 4 x RR plus, with key-scale
// rate off, the key code (block x 2 + the F-number's top bit) divided by 4.
double ReleaseDbPerSecond(int release, int fNumber, int block) {
  const int keyOffset = (block * 2 + (fNumber >> 9)) >> 2;
  const double rate4Seconds = 39.28064 * 3.6 / 3.579545;
  return 96.0 / rate4Seconds * std::pow(2.0, release - 1) * (1.0 + 0.25 * keyOffset);
}

// The four waveforms of the chip over one period, phase 0 to 2 pi.
double IdealWave(int waveform, double phase) {
  const double s = std::sin(phase);
  switch (waveform) {
    case 1:
      return std::max(s, 0.0);
    case 2:
      return std::fabs(s);
    case 3:
      return std::fmod(phase, std::numbers::pi) < std::numbers::pi / 2 ? std::fabs(s) : 0.0;
    default:
      return s;
  }
}

constexpr int harmonicsCompared = 6;

// Harmonics 1..6 of a shape, as fractions of its strongest.
std::vector<double> Profile(const std::vector<double>& amplitudes) {
  const double strongest = *std::max_element(amplitudes.begin(), amplitudes.end());
  std::vector<double> profile;
  for (double a : amplitudes) profile.push_back(a / strongest);
  return profile;
}

std::vector<double> IdealProfile(int waveform) {
  constexpr int points = 4096;
  std::vector<double> amplitudes;
  for (int k = 1; k <= harmonicsCompared; ++k) {
    double re = 0.0, im = 0.0;
    for (int i = 0; i < points; ++i) {
      const double phase = 2.0 * std::numbers::pi * i / points;
      re += IdealWave(waveform, phase) * std::cos(k * phase);
      im += IdealWave(waveform, phase) * std::sin(k * phase);
    }
    amplitudes.push_back(std::hypot(re, im));
  }
  return Profile(amplitudes);
}

// Nuked's model of the die keeps a quirk of the chip: an operator's wave is inverted bit
// by bit for its negative half, so a keyed-on operator at full attenuation gives -1 there,
// not 0. That least step of the chip's own, from all eighteen operators at once, is all
// that silence may hold (MAME's core gives exact zeros).
constexpr double silenceDbfs = -66.0;  // 16 / 32768

enum class Heard {
  Silence,      // no sample judged beyond the chip's least step
  Pitch,        // within 1 cent of expected (Hz)
  Level,        // the note (A, 437.71 Hz) at expected (dBFS), within 0.15 dB
  Waveform,     // the harmonics of waveform `shape` at expected (Hz)
  Release,      // falls at expected (dB/s), within 10 %, from the judged stretch's start
  NeverLouder,  // after the first 10 ms judged (just before a key-off), never louder, and
                // 20 dB down by the end
};

struct ChipRow {
  const char* name;
  Steps steps;
  Heard heard;
  double expected = 0.0;
  int shape = 0;
  const char* mameFault = nullptr;  // why MAME's core does not give this, if it does not
};

void PrintTo(const ChipRow& row, std::ostream* os) {
  *os << row.name;
}

std::vector<ChipRow> Rows() {
  const Voice full;
  const Voice silentAttack{.attack = 0, .modulatorAttack = 0};
  const Voice ringing{.release = 3};
  std::vector<ChipRow> rows = {
      {"NothingWritten", Judge(300), Heard::Silence},
      {"ResetOnly", ResetChip() + Judge(300), Heard::Silence},
      {"ResetThenEveryChannelKeyedOnAndOff",
       ResetChip() + Judge(0) + EveryChannelKeyedOnThenOff() + Judge(1000), Heard::Silence},
      {"AttackRateZeroAtFullLevel",
       Program(4, silentAttack) + KeyOn(4, 0x241, 4) + Judge(300) + KeyOff(4, 0x241, 4) +
           Judge(1000),
       Heard::Silence},
      // A note still ringing when the chip is reset stops there: the old song, stepped on
      // over the reset registers, stays silent.
      {"ResetWhileNotesRing",
       Program(0, ringing) + Program(7, ringing) + KeyOn(0, 0x241, 4) + KeyOn(7, 0x16B, 2) +
           Wait(200) + KeyOff(0, 0x241, 4) + Wait(20) + ResetChip() + Wait(300) +
           EveryChannelKeyedOnThenOff() + Judge(1000),
       Heard::Silence},
      {"LevelFull", Program(0, full) + KeyOn(0, 0x241, 4) + Wait(100) + Judge(300), Heard::Level,
       fullVoiceDbfs},
      {"LevelMinus6Db",
       Program(1, Voice{.carrierLevel = 8}) + KeyOn(1, 0x241, 4) + Wait(100) + Judge(300),
       Heard::Level, fullVoiceDbfs - 6.0},
      {"LevelMinus12Db",
       Program(2, Voice{.carrierLevel = 16}) + KeyOn(2, 0x241, 4) + Wait(100) + Judge(300),
       Heard::Level, fullVoiceDbfs - 12.0},
      {"LevelMinus30Db",
       Program(3, Voice{.carrierLevel = 40}) + KeyOn(3, 0x241, 4) + Wait(100) + Judge(300),
       Heard::Level, fullVoiceDbfs - 30.0},
      {"WaveformIgnoredWhileDisabled",
       Program(0, full) + Write(0xE3, 1) + KeyOn(0, 0x241, 4) + Wait(100) + Judge(500),
       Heard::Waveform, NoteHz(0x241, 4), 0},
      {"SineWhileEnabled",
       Write(0x01, 0x20) + Program(0, full) + KeyOn(0, 0x241, 4) + Wait(100) + Judge(500),
       Heard::Waveform, NoteHz(0x241, 4), 0},
      {"HalfSine",
       Write(0x01, 0x20) + Program(0, full) + Write(0xE3, 1) + KeyOn(0, 0x241, 4) + Wait(100) +
           Judge(500),
       Heard::Waveform, NoteHz(0x241, 4), 1},
      {"AbsoluteSine",
       Write(0x01, 0x20) + Program(0, full) + Write(0xE3, 2) + KeyOn(0, 0x241, 4) + Wait(100) +
           Judge(500),
       Heard::Waveform, NoteHz(0x241, 4), 2},
      {"QuarterSinePulses",
       Write(0x01, 0x20) + Program(0, full) + Write(0xE3, 3) + KeyOn(0, 0x241, 4) + Wait(100) +
           Judge(500),
       Heard::Waveform, NoteHz(0x241, 4), 3},
      {"ChosenWhileDisabledSoundsOnceEnabled",
       Program(0, full) + Write(0xE3, 2) + KeyOn(0, 0x241, 4) + Wait(100) + Write(0x01, 0x20) +
           Wait(100) + Judge(500),
       Heard::Waveform, NoteHz(0x241, 4), 2},
      {"SineAgainOnceDisabled",
       Write(0x01, 0x20) + Program(0, full) + Write(0xE3, 1) + KeyOn(0, 0x241, 4) + Wait(100) +
           Write(0x01, 0x00) + Wait(100) + Judge(500),
       Heard::Waveform, NoteHz(0x241, 4), 0},
      {"ReleaseRate3",
       Program(0, Voice{.release = 3}) + KeyOn(0, 0x241, 4) + Wait(100) + KeyOff(0, 0x241, 4) +
           Judge(3500),
       Heard::Release, ReleaseDbPerSecond(3, 0x241, 4)},
      {"ReleaseRate5",
       Program(0, Voice{.release = 5}) + KeyOn(0, 0x241, 4) + Wait(100) + KeyOff(0, 0x241, 4) +
           Judge(1000),
       Heard::Release, ReleaseDbPerSecond(5, 0x241, 4)},
      {"ReleaseRate5LowBlock",
       Program(0, Voice{.release = 5}) + KeyOn(0, 0x241, 1) + Wait(100) + KeyOff(0, 0x241, 1) +
           Judge(1500),
       Heard::Release, ReleaseDbPerSecond(5, 0x241, 1)},
      {"KeyOffMidAttackFadesFromThere",
       Program(0, Voice{.attack = 3, .release = 5}) + KeyOn(0, 0x241, 4) + Wait(240) + Judge(10) +
           KeyOff(0, 0x241, 4) + Judge(500),
       Heard::NeverLouder, 0.0, 0,
       "a key-off during an attack jumps the operator to full level before its release"},
  };
  // Pitch through every block, at either end of the F-numbers a note uses and beyond.
  const struct {
    const char* name;
    int fNumber;
    int block;
  } notes[] = {{"PitchBlock0", 0x2AE, 0},  {"PitchBlock1LowestCSharp", 0x16B, 1},
               {"PitchBlock2", 0x200, 2},  {"PitchBlock3TopFNumber", 0x3FF, 3},
               {"PitchBlock4A", 0x241, 4}, {"PitchBlock5", 0x198, 5},
               {"PitchBlock6", 0x287, 6},  {"PitchBlock7C", 0x2AE, 7}};
  for (const auto& n : notes) {
    rows.push_back({n.name,
                    Program(5, full) + KeyOn(5, n.fNumber, n.block) + Wait(100) + Judge(2000),
                    Heard::Pitch, NoteHz(n.fNumber, n.block)});
  }
  return rows;
}

// Runs a row's steps on a fresh chip and gives what its judged stretches sounded like: each
// as it is heard, the converter's latency after the writes before it reached the chip. A
// write before anything is rendered is heard at once, so the row starts a latency in, for
// its first writes to be as far from its later ones on the chip as they are in the row.
std::vector<double> JudgedSound(FmCore core, const Steps& steps) {
  FmEmulator* chip = CreateFmEmulatorWithCore(core, fmSampleRate);
  const int latencyFrames = FmEmulatorLatencyFrames(chip);
  std::vector<int16_t> stereo;
  std::vector<std::pair<size_t, size_t>> judgedFrames;
  const auto render = [&](int frames) {
    const size_t from = stereo.size();
    stereo.resize(from + 2 * static_cast<size_t>(frames), 0);
    FmEmulatorRender(chip, stereo.data() + from, frames);
  };
  render(latencyFrames);
  for (const Step& step : steps) {
    if (step.reg >= 0) {
      FmEmulatorWrite(chip, static_cast<uint8_t>(step.reg), static_cast<uint8_t>(step.value));
      continue;
    }
    const int frames = step.renderMs * fmSampleRate / 1000;
    const size_t from = stereo.size() / 2 + static_cast<size_t>(latencyFrames);
    if (step.judged) judgedFrames.emplace_back(from, from + static_cast<size_t>(frames));
    render(frames);
  }
  render(latencyFrames);
  DestroyFmEmulator(chip);
  const std::vector<double> left = LeftChannel(stereo);
  std::vector<double> judged;
  for (const auto& [from, to] : judgedFrames) {
    judged.insert(judged.end(), left.begin() + static_cast<std::ptrdiff_t>(from),
                  left.begin() + static_cast<std::ptrdiff_t>(to));
  }
  return judged;
}

// When a level track first falls below a level, in seconds, or -1.
double SecondsTill(const std::vector<double>& track, double windowSeconds, double level) {
  for (size_t i = 0; i < track.size(); ++i) {
    if (track[i] < level) return i * windowSeconds;
  }
  return -1.0;
}

class ChipTable : public testing::TestWithParam<std::tuple<FmCore, ChipRow>> {};

TEST_P(ChipTable, SoundsAsTheChipDoes) {
  const auto& [core, row] = GetParam();
  if (core == FmCore::Mame && row.mameFault != nullptr) {
    GTEST_SKIP() << "MAME's core: " << row.mameFault;
  }
  const std::vector<double> sound = JudgedSound(core, row.steps);
  ASSERT_FALSE(sound.empty());
  switch (row.heard) {
    case Heard::Silence:
      EXPECT_LE(PeakDbfs(sound), silenceDbfs);
      break;
    case Heard::Pitch: {
      const double cents = 1200.0 * std::log2(MeasuredHz(sound, fmSampleRate) / row.expected);
      EXPECT_LE(std::fabs(cents), 1.0) << "expected " << row.expected << " Hz";
      break;
    }
    case Heard::Level:
      EXPECT_NEAR(Decibels(AmplitudeAt(sound, NoteHz(0x241, 4), fmSampleRate)), row.expected, 0.15);
      break;
    case Heard::Waveform: {
      std::vector<double> amplitudes;
      for (int k = 1; k <= harmonicsCompared; ++k) {
        amplitudes.push_back(AmplitudeAt(sound, k * row.expected, fmSampleRate));
      }
      const std::vector<double> heard = Profile(amplitudes);
      const std::vector<double> ideal = IdealProfile(row.shape);
      for (int k = 0; k < harmonicsCompared; ++k) {
        EXPECT_NEAR(heard[k], ideal[k], 0.03) << "harmonic " << k + 1;
      }
      break;
    }
    case Heard::Release: {
      const double windowSeconds = 0.005;
      const std::vector<double> track = LevelTrack(sound, fmSampleRate / 200);
      const double start = track.front();
      const double at6 = SecondsTill(track, windowSeconds, start - 6.0);
      const double at40 = SecondsTill(track, windowSeconds, start - 40.0);
      ASSERT_GT(at6, 0.0) << "no fall of 6 dB";
      ASSERT_GT(at40, at6) << "no fall of 40 dB";
      EXPECT_NEAR(34.0 / (at40 - at6), row.expected, 0.1 * row.expected);
      break;
    }
    case Heard::NeverLouder: {
      const std::vector<double> track = LevelTrack(sound, fmSampleRate / 100);
      const double beforeKeyOff = track.front();
      for (size_t i = 1; i < track.size(); ++i) {
        EXPECT_LE(track[i], beforeKeyOff + 0.5) << "at " << (i - 1) * 10 << " ms after key-off";
      }
      EXPECT_LT(track.back(), beforeKeyOff - 20.0);
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ChipTable,
                         testing::Combine(testing::Values(FmCore::Nuked, FmCore::Mame),
                                          testing::ValuesIn(Rows())),
                         [](const auto& info) {
                           return std::string(FmCoreName(std::get<0>(info.param))) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
