// The pause: a bit per reason, set by the main thread; the game thread waits on them at its
// key poll and, once let go, takes the time it stood off every clock the game reads. The
// sound is held from the same moment, so what it had left to play it plays afterwards.
#include "hosts/window/player/game_pause.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "hosts/window/audio/audio_out.h"

namespace {

std::atomic<uint8_t> pauseReasons{0};
std::atomic<bool> pauseOnFocusLoss{true};
// Never destroyed: the game thread may be held on them while the process ends.
std::mutex& pauseMutex = *new std::mutex;
std::condition_variable& pauseChanged = *new std::condition_variable;
bool wakeHeldGame = false;  // guarded by pauseMutex
// Game thread only: the pauses that are over, and when the one going on began (0: none).
int64_t pausedNs = 0;
int64_t heldSinceNs = 0;

int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void SetPauseOnFocusLoss(bool on) {
  pauseOnFocusLoss.store(on);
}

bool PauseOnFocusLoss() {
  return pauseOnFocusLoss.load();
}

void SetPaused(PauseReason reason, bool paused) {
  {
    const std::lock_guard<std::mutex> lock(pauseMutex);
    const auto bit = static_cast<uint8_t>(reason);
    if (paused) {
      pauseReasons.fetch_or(bit);
    } else {
      pauseReasons.fetch_and(static_cast<uint8_t>(~bit));
    }
  }
  pauseChanged.notify_all();
}

bool PausedBy(PauseReason reason) {
  return (pauseReasons.load() & static_cast<uint8_t>(reason)) != 0;
}

bool GamePaused() {
  return pauseReasons.load() != 0;
}

void ClearPauses() {
  {
    const std::lock_guard<std::mutex> lock(pauseMutex);
    pauseReasons.store(0);
  }
  pauseChanged.notify_all();
}

void HoldGameWhilePaused(void (*whileHeld)()) {
  if (pauseReasons.load(std::memory_order_relaxed) == 0) return;
  const int64_t heldAt = SteadyNowNs();
  heldSinceNs = heldAt;
  QueueAudioHold(true, heldAt);
  std::unique_lock<std::mutex> lock(pauseMutex);
  while (pauseReasons.load() != 0) {
    wakeHeldGame = false;
    lock.unlock();
    if (whileHeld != nullptr) whileHeld();
    lock.lock();
    pauseChanged.wait(lock, [] { return pauseReasons.load() == 0 || wakeHeldGame; });
  }
  lock.unlock();
  const int64_t releasedAt = SteadyNowNs();
  pausedNs += releasedAt - heldAt;
  heldSinceNs = 0;
  QueueAudioHold(false, releasedAt);
}

int64_t PausedNanoseconds() {
  // Read while held (a recording stopped during the pause), the clocks stand where it began.
  if (heldSinceNs != 0) return pausedNs + (SteadyNowNs() - heldSinceNs);
  return pausedNs;
}

void WakePausedGame() {
  {
    const std::lock_guard<std::mutex> lock(pauseMutex);
    wakeHeldGame = true;
  }
  pauseChanged.notify_all();
}
