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

// SDL wakes a thread waiting on its events by sending an X event to the window, from the
// pushing thread. The pusher holds this while it pushes, and the main thread takes it to stop
// the wake-ups before it destroys the window, so no wake-up ever names a window gone.
std::mutex& sdlWakeMutex = *new std::mutex;
uint32_t sdlWakeEventType = 0;  // guarded by sdlWakeMutex; 0: the main thread is not in SDL

enum WakeSignal : int { NoWakeSignal, WakeSignalled, StopSignalled };
std::atomic<int> wakeSignal{NoWakeSignal};
std::thread& waker = *new std::thread;

void WakeThroughSdlNow() {
  const std::lock_guard<std::mutex> lock(sdlWakeMutex);
  if (sdlWakeEventType == 0) return;
  SDL_Event event;
  SDL_zero(event);
  event.type = sdlWakeEventType;
  SDL_PushEvent(&event);
}

// The only thread that pushes SDL events for the wake-ups, so that the game thread and SDL's
// timers never wait on the display or on the window closing.
void RunWaker() {
  for (;;) {
    wakeSignal.wait(NoWakeSignal);
    if (wakeSignal.exchange(NoWakeSignal) == StopSignalled) return;
    requestArrived.notify_one();
    WakeThroughSdlNow();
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
  const std::lock_guard<std::mutex> lock(sdlWakeMutex);
  sdlWakeEventType = on ? sdlEventType : 0;
}

void WakeMainThread() {
  int expected = NoWakeSignal;
  if (wakeSignal.compare_exchange_strong(expected, WakeSignalled)) wakeSignal.notify_one();
}

void StartWaker() {
  wakeSignal.store(NoWakeSignal);
  waker = std::thread(RunWaker);
}

void StopWaker() {
  if (!waker.joinable()) return;
  wakeSignal.store(StopSignalled);
  wakeSignal.notify_one();
  waker.join();
}
