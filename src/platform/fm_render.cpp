// Offline rendering of a log of register writes: the same emulated chip as the window's,
// each write applied at the sample of its own time, so the same log gives the same WAV.
#include <algorithm>
#include <array>

#include "platform/fm_output.h"
#include "platform/wav_writer.h"

namespace {

constexpr int chunkFrames = 4096;

// The first sample at or after a time: a write lands on the sample it precedes.
int64_t FrameAt(int64_t timeNs) {
  if (timeNs <= 0) return 0;
  return static_cast<int64_t>((static_cast<__int128>(timeNs) * fmSampleRate + 999999999) /
                              1000000000);
}

struct OfflineRender {
  FmEmulator* emulator = nullptr;
  WavWriter wav;
  int64_t renderedFrames = 0;
  std::array<int16_t, 2 * chunkFrames> frames{};
};

bool RenderUntil(OfflineRender& render, int64_t frame) {
  while (render.renderedFrames < frame) {
    const int count =
        static_cast<int>(std::min<int64_t>(frame - render.renderedFrames, chunkFrames));
    FmEmulatorRender(render.emulator, render.frames.data(), count);
    if (!WriteWavFrames(render.wav, render.frames.data(), count)) return false;
    render.renderedFrames += count;
  }
  return true;
}

}  // namespace

bool RenderFmWritesToWav(const std::vector<FmRegisterWrite>& writes, int64_t endNs,
                         const std::string& path) {
  OfflineRender render;
  if (!OpenWav(render.wav, path, fmSampleRate, 2)) {
    CloseWav(render.wav);
    return false;
  }
  render.emulator = CreateFmEmulator(fmSampleRate);
  // A WAV's sizes are 32-bit: a longer run is cut at the longest file they can describe.
  const int64_t maxFrames = wavMaxDataBytes / 4;
  const int64_t endFrame = std::min(FrameAt(endNs), maxFrames);
  bool ok = true;
  for (const FmRegisterWrite& write : writes) {
    const int64_t frame = FrameAt(write.timeNs);
    if (frame > endFrame) break;
    if (!RenderUntil(render, frame)) {
      ok = false;
      break;
    }
    FmEmulatorWrite(render.emulator, write.reg, write.value);
  }
  if (ok) ok = RenderUntil(render, endFrame);
  DestroyFmEmulator(render.emulator);
  return CloseWav(render.wav) && ok;
}
