// What comes after the chip, the same for every core and every way out (window, WAV, player):
// one gain to full scale and a high-pass that blocks DC and the rumble beneath hearing.
// The emulator runs it at the chip's own rate, before the rate converter.
#pragma once

#include <array>
#include <cstdint>

struct FmHighPassSection {
  double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
  double z1 = 0.0, z2 = 0.0;
};

struct FmOutputStage {
  double gain = 0.0;  // raw chip units to full scale
  std::array<FmHighPassSection, 2> sections{};
};

// rawFullVoicePeak: the core's raw peak for one voice at full level.
void StartFmOutputStage(FmOutputStage& stage, double rawFullVoicePeak, int sampleRate);

// Turns the chip's raw mono sum into interleaved 16-bit stereo frames, the same on both sides.
void RunFmOutputStage(FmOutputStage& stage, const float* raw, int16_t* stereoFrames,
                      int frameCount);
// The same in two halves: the raw sum to samples in full scale (1.0), and those, once
// converted to the output's rate, to 16-bit stereo frames.
void FilterFmOutput(FmOutputStage& stage, const float* raw, float* fullScale, int frameCount);
void QuantizeFmOutput(const float* fullScale, int16_t* stereoFrames, int frameCount);

// Silence in gives exact zeros out: the filter has let go of the last sound.
bool FmOutputStageSettled(const FmOutputStage& stage);
// Lets go of what is too small for the output to show, so that a filter ringing down on
// silence ends at exact zero rather than going on into ever smaller numbers.
void SettleFmOutputStage(FmOutputStage& stage);

// One voice at full level peaks here, in full scale (-20.3 dBFS, 1.2 dB under the earlier
// mix). Nine of them in step, held, peak at -1 dBFS at every pitch of blocks 1 to 7 (the
// high-pass turns a note's low harmonics, which lifts a held peak by up to 0.2 dB); on the
// first cycle after they are keyed on together, which it lifts by up to 0.8 dB, they stay
// at -0.4 dBFS or below. Only block 0's notes near the corner reach full scale then.
inline constexpr double fullVoicePeakFullScale = 0.09660508789898131;
// The high-pass's corner.
inline constexpr double highPassHz = 26.0;
