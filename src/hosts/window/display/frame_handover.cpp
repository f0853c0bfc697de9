// The screen's hand-over from the game thread to the display thread.
#include "hosts/window/display/frame_handover.h"

#include <atomic>
#include <mutex>

namespace {

enum Want : int { NotWanted, WantedIfChanged, WantedAlways };

std::atomic<int> want{NotWanted};
std::atomic<bool> frameWaiting{false};
std::atomic<bool> displayAsleep{false};
std::atomic<FrameReadyHandler> frameReadyHandler{nullptr};
// Never destroyed: the game thread may still hold it while the process ends.
std::mutex& frameMutex = *new std::mutex;
HandedFrame handedFrame;          // guarded by frameMutex
uint32_t handedChangeCount = 0;   // game thread only
uint32_t countedChangeCount = 0;  // game thread only
// Written by the game thread alone, so a plain load and store, no locked add.
std::atomic<uint64_t> gameFramesDrawn{0};

}  // namespace

void SetFrameReadyHandler(FrameReadyHandler handler) {
  frameReadyHandler.store(handler);
}

void WantNextFrame(bool forceEvenIfUnchanged) {
  want.store(forceEvenIfUnchanged ? WantedAlways : WantedIfChanged, std::memory_order_release);
}

void CancelFrameRequest() {
  want.store(NotWanted, std::memory_order_release);
}

bool OfferFrame(const ScreenModel& model) {
  if (model.changeCount != countedChangeCount) {
    countedChangeCount = model.changeCount;
    gameFramesDrawn.store(gameFramesDrawn.load(std::memory_order_relaxed) + 1,
                          std::memory_order_relaxed);
  }
  const int wanted = want.load(std::memory_order_acquire);
  if (wanted == NotWanted) return false;
  if (wanted == WantedIfChanged && model.changeCount == handedChangeCount) return false;
  {
    const std::lock_guard<std::mutex> lock(frameMutex);
    handedFrame.pixels = model.pixels;
    handedFrame.palette = model.palette;
  }
  handedChangeCount = model.changeCount;
  // Only this thread clears a request, and only after its copy; the display asks again only
  // once it has taken the frame.
  want.store(NotWanted, std::memory_order_release);
  // Paired with SleepUntilFrameReady: either the display sees this frame before it sleeps,
  // or this thread sees it asleep and wakes it. Both orders are sequentially consistent.
  frameWaiting.store(true);
  if (displayAsleep.load()) {
    if (const FrameReadyHandler handler = frameReadyHandler.load()) handler();
  }
  return true;
}

bool TakeHandedFrame(HandedFrame& frame) {
  if (!frameWaiting.exchange(false)) return false;
  const std::lock_guard<std::mutex> lock(frameMutex);
  frame = handedFrame;
  return true;
}

bool SleepUntilFrameReady() {
  displayAsleep.store(true);
  if (frameWaiting.load()) {
    displayAsleep.store(false);
    return false;
  }
  return true;
}

void StopSleepingForFrames() {
  displayAsleep.store(false);
}

uint64_t GameFramesDrawn() {
  return gameFramesDrawn.load(std::memory_order_relaxed);
}
