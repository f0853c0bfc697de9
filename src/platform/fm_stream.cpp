// The emulated chip rendered a buffer at a time, each register write at its own frame.
#include "platform/fm_stream.h"

#include <algorithm>

namespace {

// Renders just the gap between filledFrames and frame, so a frame already passed changes nothing.
void FillTo(FmStream& stream, FmBuffer& buffer, int frame) {
  if (frame <= buffer.filledFrames) return;
  FmEmulatorRender(stream.emulator, buffer.stereoFrames + 2 * buffer.filledFrames,
                   frame - buffer.filledFrames);
  stream.renderedFrames += frame - buffer.filledFrames;
  buffer.filledFrames = frame;
}

}  // namespace

// Takes its place in the stream from renderedFrames, so the previous buffer must be finished first
// or this one starts too early.
FmBuffer BeginFmBuffer(const FmStream& stream, int16_t* stereoFrames, int frameCount) {
  return FmBuffer{stereoFrames, frameCount, 0, stream.renderedFrames};
}

bool ApplyFmWriteInBuffer(FmStream& stream, FmBuffer& buffer, int64_t dueFrame, uint8_t reg,
                          uint8_t value) {
  // With firstFrame 1000 and frameCount 512, a write due at 1511 is applied here; one due at 1512
  // is refused, leaving chip and buffer untouched.
  if (dueFrame >= buffer.firstFrame + buffer.frameCount) return false;
  // A late write lands on the next unrendered frame.
  const int64_t frameInBuffer =
      std::max<int64_t>(dueFrame - buffer.firstFrame, buffer.filledFrames);
  FillTo(stream, buffer, static_cast<int>(frameInBuffer));
  FmEmulatorWrite(stream.emulator, reg, value);
  return true;
}

void FinishFmBuffer(FmStream& stream, FmBuffer& buffer) {
  FillTo(stream, buffer, buffer.frameCount);
}
