// The screen's hand-over from the game thread to the display thread.
#include "platform/window/frame_handover.h"

#include <atomic>
#include <mutex>

namespace {

enum Want : int { NotWanted, WantedIfChanged, WantedAlways };

std::atomic<int> want{NotWanted};
std::atomic<FrameReadyHandler> frameReadyHandler{nullptr};
std::mutex frameMutex;
HandedFrame handedFrame;         // guarded by frameMutex
uint32_t handedChangeCount = 0;  // game thread only

}  // namespace

void SetFrameReadyHandler(FrameReadyHandler handler) {
  frameReadyHandler.store(handler);
}

void WantNextFrame(bool forceEvenIfUnchanged) {
  want.store(forceEvenIfUnchanged ? WantedAlways : WantedIfChanged, std::memory_order_release);
}

bool OfferFrame(const ScreenModel& model) {
  const int wanted = want.load(std::memory_order_acquire);
  if (wanted == NotWanted) return false;
  if (wanted == WantedIfChanged && model.changeCount == handedChangeCount) return false;
  {
    const std::lock_guard<std::mutex> lock(frameMutex);
    handedFrame.pixels = model.pixels;
    handedFrame.palette = model.palette;
  }
  handedChangeCount = model.changeCount;
  // Only this thread clears the request, and only after the copy: a request made meanwhile
  // by the display can only be the same one, since it asks again only after a frame.
  want.store(NotWanted, std::memory_order_release);
  if (const FrameReadyHandler handler = frameReadyHandler.load()) handler();
  return true;
}

void ReadHandedFrame(HandedFrame& frame) {
  const std::lock_guard<std::mutex> lock(frameMutex);
  frame = handedFrame;
}

void CancelFrameRequest() {
  want.store(NotWanted, std::memory_order_release);
}
