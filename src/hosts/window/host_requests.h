// What the game thread asks of the main thread, and the wake-ups that bring the main thread
// round to it, whether it is waiting on SDL's events (a window is open) or on nothing else.
#pragma once

#include <cstdint>
#include <string>

enum class HostRequest : uint8_t { OpenWindow, CloseWindow, ShowTextBox, GameEnded };

// Any thread. text goes with ShowTextBox.
void PostHostRequest(HostRequest request, const std::string& text = "");

// Main thread: the oldest request; false when none.
bool TakeHostRequest(HostRequest& request, std::string& text);

// Main thread, with no window open: sleeps until a request comes or timeoutMs have passed.
void WaitForHostRequest(int timeoutMs);

// Main thread: while a window is open it waits in SDL, so every wake-up also posts an SDL
// event of this type to end that wait. Switched off, no wake-up is being posted any more
// when it returns, so the window may be destroyed.
void WakeThroughSdl(bool on, uint32_t sdlEventType);

// Any thread: brings the main thread round to its requests, a waiting frame or the window's
// status. Costs one futex wake; the waker thread posts the SDL event, which would cost the
// caller far more, and would have it wait on the display.
void WakeMainThread();

// The waker thread; wake-ups before it starts or after it stops are dropped.
void StartWaker();
void StopWaker();
