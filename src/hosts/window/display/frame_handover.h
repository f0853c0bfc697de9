// The screen's hand-over from the game thread to the display thread: the display asks for
// a frame, the game copies its screen model at its next key poll, and neither ever waits.
#pragma once

#include <array>
#include <cstdint>

#include "machine/screen.h"

struct HandedFrame {
  std::array<uint8_t, screenBytes> pixels{};
  std::array<std::array<uint8_t, 3>, 256> palette{};
};

// Called on the game thread after a frame was handed over to a display that had gone to
// sleep, to wake it. A display that is still looking for frames is not disturbed.
using FrameReadyHandler = void (*)();
void SetFrameReadyHandler(FrameReadyHandler handler);

// Display thread: ready for the next frame. forceEvenIfUnchanged: a new window wants the
// screen as it is, changed or not.
void WantNextFrame(bool forceEvenIfUnchanged);

// Display thread: no more frames for now (the window closed).
void CancelFrameRequest();

// Game thread: copies the model when the display wants a frame and it changed since the
// last hand-over. True when it copied. Costs two atomic loads when no frame is due.
bool OfferFrame(const ScreenModel& model);

// Any thread: how many new pictures the game has drawn, counted at its key polls (a poll
// after the screen changed counts one).
uint64_t GameFramesDrawn();

// Display thread: copies out a frame handed over since the last take; false when none.
bool TakeHandedFrame(HandedFrame& frame);

// Display thread, before a wait with no timeout: from now on a new frame calls the frame-
// ready handler. False when a frame is already waiting (take it instead of sleeping).
bool SleepUntilFrameReady();

// Display thread, after its wait: back to looking for frames itself.
void StopSleepingForFrames();
