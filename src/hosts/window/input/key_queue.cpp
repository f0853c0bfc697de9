// The keys typed but not yet polled, in order, at most a second or so of typing.
#include "hosts/window/input/key_queue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {
// Never destroyed: the game thread may still be waiting on them while the process ends.
std::mutex& queueMutex = *new std::mutex;
std::condition_variable& keyArrived = *new std::condition_variable;
std::deque<std::string>& keys = *new std::deque<std::string>;  // guarded by queueMutex
std::atomic<size_t> queuedCount{0};
bool wakeRequested = false;  // guarded by queueMutex
}  // namespace

void QueueKey(const std::string& key) {
  {
    const std::lock_guard<std::mutex> lock(queueMutex);
    if (keys.size() >= keyQueueCapacity) keys.pop_front();
    keys.push_back(key);
    queuedCount.store(keys.size(), std::memory_order_release);
  }
  keyArrived.notify_one();
}

bool TakeQueuedKey(std::string& key) {
  if (queuedCount.load(std::memory_order_acquire) == 0) return false;
  const std::lock_guard<std::mutex> lock(queueMutex);
  if (keys.empty()) return false;
  key = std::move(keys.front());
  keys.pop_front();
  queuedCount.store(keys.size(), std::memory_order_release);
  return true;
}

void WaitForQueuedKey(int timeoutMs) {
  std::unique_lock<std::mutex> lock(queueMutex);
  keyArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [] { return !keys.empty() || wakeRequested; });
  wakeRequested = false;
}

void WakeKeyWaiter() {
  {
    const std::lock_guard<std::mutex> lock(queueMutex);
    wakeRequested = true;
  }
  keyArrived.notify_one();
}
