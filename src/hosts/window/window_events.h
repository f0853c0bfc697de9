// What the main thread does with SDL's events and the game's requests while the window host
// runs: keys to the game or to the player's features, the window opened, closed and redrawn.
#pragma once

#include <chrono>
#include <string>

#include "hosts/window/display/frame_handover.h"
#include "hosts/window/host_requests.h"

struct LoopState {
  bool redraw = false;
  bool gameEnded = false;
  // Since when the display has been looking for the next frame itself instead of sleeping.
  std::chrono::steady_clock::time_point lookingSince{};
  // The screen as the window last showed it, for the screenshot key.
  HandedFrame shownFrame;
  bool frameShown = false;
};

// Once SDL video runs: the event that wakes the main thread from its wait in SDL.
void PrepareWindowEvents();

// Waits for SDL's events with the window open and handles those that came.
void WaitForWindowEvents(LoopState& state);

void HandleRequest(HostRequest request, const std::string& text, LoopState& state);
