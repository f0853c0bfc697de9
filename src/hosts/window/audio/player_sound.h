// The player's hand on the sound after the chip: the volume and mute keys, and soft edges
// where a pause holds the chip and lets it go, so neither clicks.
#pragma once

#include <cstdint>

#include "fm/emulator.h"
#include "fm/stream.h"

// A new level is reached over 10 ms, a hold's edges over 2 ms: short enough not to be heard
// as a fade, long enough not to click. They are times, made frames at the device's own rate.
inline constexpr int levelGlideMs = 10;
inline constexpr int holdEdgeMs = 2;
constexpr int FramesInMs(int ms, int sampleRateHz) {
  return sampleRateHz * ms / 1000;
}

// Any thread; they take effect on the next buffer, over a few milliseconds.
void SetSoundVolume(int percent);  // held to 0..100
int SoundVolume();
void SetSoundMuted(bool muted);
bool SoundMuted();

// The volume keys: steps of 10 up (positive) or down, held to 0..100. Returns the new volume.
int StepSoundVolume(int steps);

// The amplitude a volume stands for: its square, so that each step sounds about as large.
float VolumeGain(int percent);

// Audio thread: a pause's hold (held) or its end, at dueFrame of the stream; false, and
// nothing done, when that is after this buffer.
bool ApplyPlayerHoldInBuffer(FmStream& stream, FmBuffer& buffer, int64_t dueFrame, bool held);

// Audio thread, once a buffer is rendered at sampleRateHz: the volume applied, the frames
// before a hold faded out and those after its end faded in.
void ShapePlayerSound(int16_t* stereoFrames, int frameCount, int sampleRateHz);

// Audio thread: the shaping as before the first buffer, which starts at its level at once.
void ResetSoundShaping();
