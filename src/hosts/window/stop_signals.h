// The ways out that cannot wait for the game: a stop signal, a closed window, a lost
// display. Each takes SDL's child processes with it and gives the terminal back.
#pragma once

// Stop signals end the program with the terminal restored; SIGPIPE is ignored.
void InstallStopSignals();

// Main thread, when the first recording is asked for: from then on a stop signal first
// finishes the recording going, then ends the program as before.
void FinishRecordingsOnStopSignals();

// Closing the window, or being told to stop, ends the game where it stands (status 0).
[[noreturn]] void EndAtOnce();

// For the display's loss handlers, just before they end the program: a recording going is
// finished first. Called from the X library's error handlers, never from a signal handler.
void PrepareForLostDisplay();
