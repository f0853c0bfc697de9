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

// Main thread: while a window is open it waits in SDL, so every request and frame signal
// also posts an SDL event of this type to end that wait.
void WakeThroughSdl(bool on, uint32_t sdlEventType);

// Game thread: a frame is waiting for a sleeping display. Costs one futex wake; a helper
// thread posts the SDL event, which would cost the game thread far more.
void SignalFrameReady();

void StartFrameWaker();
void StopFrameWaker();
