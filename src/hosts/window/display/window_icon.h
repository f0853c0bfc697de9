// The window's icon: the game's own, as the install ships it, drawn once before the game
// starts and given to the window each time it opens.
#pragma once

struct SDL_Window;

// Draws the icon. It borrows the game's screen model, so it runs on the main thread before
// the game's thread starts.
void PrepareWindowIcon();

// Gives the window the icon PrepareWindowIcon drew; nothing when there is none.
void SetGameWindowIcon(SDL_Window* window);
