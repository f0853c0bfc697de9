// Offline rendering of a log of register writes: the same emulated chip as the window's,
// each write applied at the sample of its own time, so the same log gives the same WAV.
#include "writers/fm_wav.h"

#include <algorithm>
#include <array>

#include "fm/emulator.h"
#include "fm/stream.h"
#include "writers/wav_writer.h"

namespace {

constexpr int chunkFrames = 4096;

// The first sample at or after a time: a write lands on the sample it precedes.
int64_t FrameAt(int64_t timeNs) {
  if (timeNs <= 0) return 0;
  return static_cast<int64_t>((static_cast<__int128>(timeNs) * fmSampleRate + 999999999) /
                              1000000000);
}

struct OfflineRender {
  FmStream stream;
  WavWriter wav;
  std::array<int16_t, 2 * chunkFrames> frames{};
  FmBuffer buffer;
};

// Hands the chunk in progress to the file and starts the next one. The stream starts the
// emulator's latency before frame 0, so that a write due at 0 is heard there; those frames
// before 0 are not kept.
bool NextChunk(OfflineRender& render, int64_t endFrame) {
  FinishFmBuffer(render.stream, render.buffer);
  if (render.buffer.firstFrame >= 0 &&
      !WriteWavFrames(render.wav, render.frames.data(), render.buffer.frameCount)) {
    return false;
  }
  const int count =
      static_cast<int>(std::min<int64_t>(endFrame - render.stream.renderedFrames, chunkFrames));
  render.buffer = BeginFmBuffer(render.stream, render.frames.data(), count);
  return true;
}

}  // namespace

bool RenderFmWritesToWav(const std::vector<FmRegisterWrite>& writes, int64_t endNs,
                         const std::string& path, std::string& error) {
  OfflineRender render;
  if (!OpenWav(render.wav, path, fmSampleRate, 2)) {
    CloseWav(render.wav);
    error = render.wav.error;
    return false;
  }
  render.stream.emulator = CreateFmEmulator(fmSampleRate);
  const int leadInFrames = std::min(FmEmulatorLatencyFrames(render.stream.emulator), chunkFrames);
  render.stream.renderedFrames = -leadInFrames;
  // A WAV's sizes are 32-bit: a longer run is cut at the longest file they can describe.
  const int64_t endFrame = std::min(FrameAt(endNs), static_cast<int64_t>(wavMaxDataBytes / 4));
  render.buffer = BeginFmBuffer(
      render.stream, render.frames.data(),
      leadInFrames > 0 ? leadInFrames : static_cast<int>(std::min<int64_t>(endFrame, chunkFrames)));
  bool ok = true;
  for (const FmRegisterWrite& write : writes) {
    const int64_t frame = FrameAt(write.timeNs);
    if (frame >= endFrame) break;
    while (ok &&
           !ApplyFmWriteInBuffer(render.stream, render.buffer, frame, write.reg, write.value)) {
      ok = NextChunk(render, endFrame);
    }
    if (!ok) break;
  }
  while (ok && render.buffer.frameCount > 0) ok = NextChunk(render, endFrame);
  DestroyFmEmulator(render.stream.emulator);
  const bool closed = CloseWav(render.wav);
  error = render.wav.error;
  return closed && ok;
}

bool RenderFmWritesToWav(const std::vector<FmRegisterWrite>& writes, int64_t endNs,
                         const std::string& path) {
  std::string ignored;
  return RenderFmWritesToWav(writes, endNs, path, ignored);
}
