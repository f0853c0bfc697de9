// The host's screen handed from the game thread to the network thread.
#include "hosts/window/net/picture_tap.h"

#include <atomic>
#include <mutex>

#include "hosts/window/net/fm_tap.h"

namespace {

enum Want : int { NotWanted, WantedIfChanged, WantedAlways };

std::atomic<int> want{NotWanted};
std::atomic<bool> pictureWaiting{false};
// Never destroyed: the game thread may still hold it while the process ends.
std::mutex& pictureMutex = *new std::mutex;
NetPicture& handedPicture = *new NetPicture;  // guarded by pictureMutex
int64_t handedCopiedNs = 0;                   // guarded by pictureMutex
uint32_t handedChangeCount = 0;               // game thread only

}  // namespace

void WantNetPicture(bool forceEvenIfUnchanged) {
  want.store(forceEvenIfUnchanged ? WantedAlways : WantedIfChanged, std::memory_order_release);
}

void OfferNetPicture(const ScreenModel& model) {
  const int wanted = want.load(std::memory_order_acquire);
  if (wanted == NotWanted) return;
  if (wanted == WantedIfChanged && model.changeCount == handedChangeCount) return;
  {
    const std::lock_guard<std::mutex> lock(pictureMutex);
    handedPicture.pixels = model.pixels;
    handedPicture.palette = model.palette;
    handedPicture.graphics = model.graphicsMode;
    handedCopiedNs = FmTapNowNs();
  }
  handedChangeCount = model.changeCount;
  // Only this thread clears a request, after its copy; the network asks again once it took it.
  want.store(NotWanted, std::memory_order_release);
  pictureWaiting.store(true, std::memory_order_release);
}

bool TakeNetPicture(NetPicture& picture, int64_t* copiedNs) {
  if (!pictureWaiting.exchange(false, std::memory_order_acq_rel)) return false;
  const std::lock_guard<std::mutex> lock(pictureMutex);
  picture = handedPicture;
  if (copiedNs != nullptr) *copiedNs = handedCopiedNs;
  return true;
}
