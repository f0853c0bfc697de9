// Pausing from the window: the Pause key, and the window losing the focus, stop the game at
// its next key poll, with every clock it reads and its sound, until all of them let go.
#pragma once

#include <cstdint>

enum class PauseReason : uint8_t { Key = 1, FocusLost = 2, Help = 4 };

// Main thread.
void SetPauseOnFocusLoss(bool on);
bool PauseOnFocusLoss();
void SetPaused(PauseReason reason, bool paused);
bool PausedBy(PauseReason reason);
// True from the moment a pause is asked for (the game may still be on its way to it).
bool GamePaused();
// The window closed: nothing may hold the game then.
void ClearPauses();

// Game thread, at every key poll: returns at once unless a pause is asked for; then holds the
// game, and its sound, until it is let go. whileHeld runs each time the held game is woken.
void HoldGameWhilePaused(void (*whileHeld)());

// Game thread: the time the game has stood paused, all pauses together, the one it stands
// in now included.
int64_t PausedNanoseconds();

// Any thread: a held game runs its whileHeld once more, and stays held.
void WakePausedGame();
