// The emulated chip rendered a buffer at a time, each register write at its own frame.
#include "fm/stream.h"

#include <algorithm>
#include <cstring>

namespace {

void FillTo(FmStream& stream, FmBuffer& buffer, int frame) {
  if (frame <= buffer.filledFrames) return;
  int16_t* const from = buffer.stereoFrames + 2 * buffer.filledFrames;
  if (stream.held) {
    std::memset(from, 0, sizeof(int16_t) * 2 * static_cast<size_t>(frame - buffer.filledFrames));
  } else {
    FmEmulatorRender(stream.emulator, from, frame - buffer.filledFrames);
  }
  stream.renderedFrames += frame - buffer.filledFrames;
  buffer.filledFrames = frame;
}

// Renders up to dueFrame, or nothing when what is rendered already reaches past it; false
// when dueFrame lies after this buffer.
bool FillToDue(FmStream& stream, FmBuffer& buffer, int64_t dueFrame) {
  if (dueFrame >= buffer.firstFrame + buffer.frameCount) return false;
  const int64_t frameInBuffer =
      std::max<int64_t>(dueFrame - buffer.firstFrame, buffer.filledFrames);
  FillTo(stream, buffer, static_cast<int>(frameInBuffer));
  return true;
}

}  // namespace

FmBuffer BeginFmBuffer(const FmStream& stream, int16_t* stereoFrames, int frameCount) {
  return FmBuffer{stereoFrames, frameCount, 0, stream.renderedFrames};
}

bool ApplyFmWriteInBuffer(FmStream& stream, FmBuffer& buffer, int64_t dueFrame, uint8_t reg,
                          uint8_t value) {
  if (!FillToDue(stream, buffer, dueFrame - FmEmulatorLatencyFrames(stream.emulator))) {
    return false;
  }
  FmEmulatorWrite(stream.emulator, reg, value);
  return true;
}

bool ApplyFmHoldInBuffer(FmStream& stream, FmBuffer& buffer, int64_t dueFrame, bool held) {
  if (!FillToDue(stream, buffer, dueFrame)) return false;
  stream.held = held;
  return true;
}

void FinishFmBuffer(FmStream& stream, FmBuffer& buffer) {
  FillTo(stream, buffer, buffer.frameCount);
}
