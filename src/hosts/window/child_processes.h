// The child processes SDL starts behind the game's back (its message box runs in one), ended
// with the program so that no box outlives the window it belonged to.
#pragma once

// Sends SIGTERM to every child of the main thread. Safe to call from a signal handler.
void EndChildProcesses();
