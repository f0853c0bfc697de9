// The mouse pointer over the game's window, which the game never uses: hidden at once in
// full screen, and in a window once it has stood still for a moment; motion in a window
// shows it again.
#pragma once

#include <SDL2/SDL.h>

// A window has opened: the pointer shows until it has stood still for the moment.
void ResetPointer();

// Each event: motion shows the pointer again, in a window.
void NotePointerEvent(const SDL_Event& event, bool fullscreen);

// Hides the pointer when it is due to go; the milliseconds until it next may be, -1 for never.
int UpdatePointer(bool fullscreen);
