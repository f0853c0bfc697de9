// What the game thread asks of the main thread, and the wake-ups that bring it round.
#include "hosts/window/host_requests.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// The threads and what they share are never destroyed: the process may end on any thread
// while the others still run, and a destructor then would pull them from under them.
std::mutex& requestMutex = *new std::mutex;
std::condition_variable& requestArrived = *new std::condition_variable;
auto& requests = *new std::deque<std::pair<HostRequest, std::string>>;  // guarded by requestMutex

std::atomic<uint32_t> sdlWakeEventType{0};  // 0: the main thread is not waiting in SDL

enum FrameSignal : int { NoFrameSignal, FrameSignalled, StopSignalled };
std::atomic<int> frameSignal{NoFrameSignal};
std::thread& frameWaker = *new std::thread;

void WakeMainThread() {
  requestArrived.notify_one();
  if (const uint32_t type = sdlWakeEventType.load()) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    SDL_PushEvent(&event);
  }
}

void RunFrameWaker() {
  for (;;) {
    frameSignal.wait(NoFrameSignal);
    if (frameSignal.exchange(NoFrameSignal) == StopSignalled) return;
    WakeMainThread();
  }
}

}  // namespace

void PostHostRequest(HostRequest request, const std::string& text) {
  {
    const std::lock_guard<std::mutex> lock(requestMutex);
    requests.emplace_back(request, text);
  }
  WakeMainThread();
}

bool TakeHostRequest(HostRequest& request, std::string& text) {
  const std::lock_guard<std::mutex> lock(requestMutex);
  if (requests.empty()) return false;
  request = requests.front().first;
  text = std::move(requests.front().second);
  requests.pop_front();
  return true;
}

void WaitForHostRequest(int timeoutMs) {
  std::unique_lock<std::mutex> lock(requestMutex);
  requestArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [] { return !requests.empty(); });
}

void WakeThroughSdl(bool on, uint32_t sdlEventType) {
  sdlWakeEventType.store(on ? sdlEventType : 0);
}

void SignalFrameReady() {
  int expected = NoFrameSignal;
  if (frameSignal.compare_exchange_strong(expected, FrameSignalled)) frameSignal.notify_one();
}

void StartFrameWaker() {
  frameSignal.store(NoFrameSignal);
  frameWaker = std::thread(RunFrameWaker);
}

void StopFrameWaker() {
  if (!frameWaker.joinable()) return;
  frameSignal.store(StopSignalled);
  frameSignal.notify_one();
  frameWaker.join();
}
