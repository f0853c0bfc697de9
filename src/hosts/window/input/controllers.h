// Game controllers as keys: the first controller's pad or left stick is the up and down
// arrows, its A button and Start are Enter, Back is Escape; a second controller's are W, X
// and S (A). So in a two-player match the first controller plays the right paddle and the
// second the left, and alone the first plays the left paddle against the computer.
#pragma once

#include <SDL2/SDL_events.h>

#include "hosts/window/display/frame_handover.h"
// Before the controllers start: the slot the first controller plays (0 as above; 1 for a
// network guest, whose one controller plays the left paddle as W, X and S).
void SetFirstControllerSlot(int slot);

// Main thread, once SDL's video is up. Controllers plugged in later are taken as they come.
void StartControllers();

// Main thread: a controller event from SDL; the keys it stands for go to the game's queue
// unless the game is paused, and the window's keys (Pause on the Guide button, and what the
// settings file binds) are done at once. shown: the last frame, for a screenshot; or nullptr.
void HandleControllerEvent(const SDL_Event& event, const HandedFrame* shown);
