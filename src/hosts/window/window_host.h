// The window host's start and its threads: SDL video and presents on the main thread, the
// game on a thread of its own, so that a present never holds up a rally frame.
#pragma once

#include <string>

// Starts SDL video and the signal handling; false (error says why) when there is no display.
bool StartWindowHost(std::string& error);

// Runs game on its own thread and the window's events on this one until the game returns;
// returns its status. Closing the window ends the program at once with status 0.
int RunWindowHost(int (*game)());

void StopWindowHost();
