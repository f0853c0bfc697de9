// The player's hand on the sound after the chip. The settings are atomics any thread may set;
// the audio thread alone shapes the frames, gliding to a new level rather than jumping.
#include "hosts/window/audio/player_sound.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>

namespace {

constexpr int volumeStepPercent = 10;

std::atomic<int> volumePercent{100};
std::atomic<bool> soundMuted{false};

struct HoldEdge {
  int frame = 0;  // in the buffer being rendered
  bool held = false;
};

// Audio thread only.
struct Shaping {
  float gain = -1.0f;  // below 0 until the first buffer, which starts at its level at once
  float target = 0.0f;
  float glideStep = 0.0f;  // per frame, so that every change takes the same short time
  std::array<HoldEdge, 8> edges{};
  int edgeCount = 0;
  // Frames faded in since the last hold ended; none to fade in before the first.
  int fadeInFrames = std::numeric_limits<int>::max();
};

Shaping shaping;

int16_t Scaled(int16_t sample, float factor) {
  const float scaled = static_cast<float>(sample) * factor;
  const float rounded = scaled >= 0.0f ? scaled + 0.5f : scaled - 0.5f;
  return static_cast<int16_t>(std::clamp(rounded, -32768.0f, 32767.0f));
}

}  // namespace

void SetSoundVolume(int percent) {
  volumePercent.store(std::clamp(percent, 0, 100));
}

int SoundVolume() {
  return volumePercent.load();
}

void SetSoundMuted(bool muted) {
  soundMuted.store(muted);
}

bool SoundMuted() {
  return soundMuted.load();
}

int StepSoundVolume(int steps) {
  const int now = volumePercent.load();
  // From a level between steps, the first step goes to the neighbouring multiple of 10.
  const int base = steps > 0
                       ? now / volumeStepPercent * volumeStepPercent
                       : (now + volumeStepPercent - 1) / volumeStepPercent * volumeStepPercent;
  const int next = std::clamp(base + steps * volumeStepPercent, 0, 100);
  volumePercent.store(next);
  return next;
}

float VolumeGain(int percent) {
  const float fraction = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
  return fraction * fraction;
}

bool ApplyPlayerHoldInBuffer(FmStream& stream, FmBuffer& buffer, int64_t dueFrame, bool held) {
  if (!ApplyFmHoldInBuffer(stream, buffer, dueFrame, held)) return false;
  if (shaping.edgeCount < static_cast<int>(shaping.edges.size())) {
    shaping.edges[shaping.edgeCount++] = HoldEdge{buffer.filledFrames, held};
  }
  return true;
}

void ShapePlayerSound(int16_t* stereoFrames, int frameCount, int sampleRateHz) {
  const int glideFrames = std::max(1, FramesInMs(levelGlideMs, sampleRateHz));
  const int edgeFrames = std::max(1, FramesInMs(holdEdgeMs, sampleRateHz));
  const float target = soundMuted.load(std::memory_order_relaxed)
                           ? 0.0f
                           : VolumeGain(volumePercent.load(std::memory_order_relaxed));
  if (shaping.gain < 0.0f) {
    shaping.gain = target;
    shaping.target = target;
  }
  if (target != shaping.target) {
    shaping.target = target;
    shaping.glideStep = (target - shaping.gain) / static_cast<float>(glideFrames);
  }
  if (shaping.gain == 1.0f && target == 1.0f && shaping.edgeCount == 0 &&
      shaping.fadeInFrames >= edgeFrames) {
    return;
  }
  int nextEdge = 0;
  for (int f = 0; f < frameCount; ++f) {
    while (nextEdge < shaping.edgeCount && shaping.edges[nextEdge].frame <= f) {
      if (!shaping.edges[nextEdge].held) shaping.fadeInFrames = 0;
      ++nextEdge;
    }
    float factor = 1.0f;
    if (shaping.fadeInFrames < edgeFrames) {
      factor = static_cast<float>(++shaping.fadeInFrames) / static_cast<float>(edgeFrames);
    }
    // The frames just before a hold begins fade out to it.
    if (nextEdge < shaping.edgeCount && shaping.edges[nextEdge].held) {
      const int framesToHold = shaping.edges[nextEdge].frame - f;
      if (framesToHold <= edgeFrames) {
        factor *= static_cast<float>(framesToHold) / static_cast<float>(edgeFrames);
      }
    }
    if (shaping.gain < target) {
      shaping.gain = std::min(target, shaping.gain + shaping.glideStep);
    } else if (shaping.gain > target) {
      shaping.gain = std::max(target, shaping.gain + shaping.glideStep);
    }
    factor *= shaping.gain;
    stereoFrames[2 * f] = Scaled(stereoFrames[2 * f], factor);
    stereoFrames[2 * f + 1] = Scaled(stereoFrames[2 * f + 1], factor);
  }
  shaping.edgeCount = 0;
}

void ResetSoundShaping() {
  shaping = Shaping{};
}
