// The text screen of the window host: the terminal the game was started from, read raw and
// without blocking for the key waits there, and always put back as it was found.
#pragma once

#include <string>

// True when standard input is a terminal this process may read: it is in the foreground.
bool TerminalIsInteractive();

// Raw input: no line editing, no echo, Enter as 13, reads that never block. Keeps Ctrl+C.
void EnterTerminalRawMode();

// Puts the terminal back as it was; safe to call from a signal handler and more than once.
void RestoreTerminal();

// Whatever bytes the terminal has ready, "" when none; never waits.
std::string ReadTerminalBytes();

// Waits until the terminal has input or timeoutMs have passed.
void WaitForTerminalInput(int timeoutMs);
