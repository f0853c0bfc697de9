// Losing the display while the game runs: the X server gone, the game's connection to it
// dropped, or its window destroyed by another client. Each ends the game at once with
// status 1 and one line on stderr, never through exit(), whose destructors other threads race.
#pragma once

// Called just before the process ends for a lost display, on whichever thread noticed it
// while the others run on: only what a signal handler could do is safe there.
using BeforeDisplayLossExit = void (*)();

struct SDL_Window;

// Before SDL video starts: takes over the X library's error and I/O-error handlers for the
// rest of the process. beforeExit puts the terminal back and the like.
void InstallDisplayLossHandlers(BeforeDisplayLossExit beforeExit);

// Main thread, just before the game destroys its own window: X errors naming it from then
// on are stale requests of its last moments, and ignored.
void NoteWindowClosing(SDL_Window* window);

// Around a message box, which SDL shows from a child process: a display the child loses ends
// the game after the box returns, with the child's reason, as a loss of the game's own would.
void WatchChildDisplayLoss();
void EndIfChildLostDisplay();
