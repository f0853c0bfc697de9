// The ways out that cannot wait for the game: a stop signal, a closed window, a lost
// display. Each takes SDL's child processes with it and gives the terminal back.
#pragma once

// Stop signals end the program with the terminal restored; SIGPIPE is ignored.
void InstallStopSignals();

// Closing the window, or being told to stop, ends the game where it stands (status 0).
[[noreturn]] void EndAtOnce();

// For the display's loss handlers, just before they end the program. Async-signal-safe.
void PrepareForLostDisplay();
