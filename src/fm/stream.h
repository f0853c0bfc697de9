// The emulated chip rendered a buffer at a time, each register write applied at the frame
// it is due, so that when a write is heard does not depend on the size of the buffers.
#pragma once

#include <cstdint>

#include "fm/emulator.h"

struct FmStream {
  FmEmulator* emulator = nullptr;
  int64_t renderedFrames = 0;  // frames rendered so far, all buffers together
  bool held = false;           // while held the chip stands still and its frames are silent
};

struct FmBuffer {
  int16_t* stereoFrames = nullptr;
  int frameCount = 0;
  int filledFrames = 0;
  int64_t firstFrame = 0;  // the stream frame of the buffer's first frame
};

FmBuffer BeginFmBuffer(const FmStream& stream, int16_t* stereoFrames, int frameCount);

// Renders up to the frame where the write must go in to be heard on dueFrame (the emulator's
// latency before it) and applies it there. A write due before what is already rendered goes
// in at once, after the ones before it. False, and nothing done, when it goes in after this
// buffer.
bool ApplyFmWriteInBuffer(FmStream& stream, FmBuffer& buffer, int64_t dueFrame, uint8_t reg,
                          uint8_t value);

// Renders up to dueFrame, then holds the chip there (held) or lets it go on from where it
// stood (not held). Held frames are silent and still counted, so the stream keeps the device's
// pace. False, and nothing done, when dueFrame is after this buffer.
bool ApplyFmHoldInBuffer(FmStream& stream, FmBuffer& buffer, int64_t dueFrame, bool held);

// Renders the rest of the buffer.
void FinishFmBuffer(FmStream& stream, FmBuffer& buffer);
