// Full screen with or without a window manager: where one runs it is asked to (desktop full
// screen); where none does, as on a bare X server, the window covers its screen itself.
#pragma once

struct SDL_Window;

// Main thread.
void SetWindowFullscreen(SDL_Window* window, bool fullscreen);
bool WindowIsFullscreen(SDL_Window* window);

// A window made in full screen: with no window manager to grant it, made so here instead.
void CheckStartFullscreen(SDL_Window* window);

// The window closed: nothing of its own full screen is kept for the next.
void ForgetWindowFullscreen();
