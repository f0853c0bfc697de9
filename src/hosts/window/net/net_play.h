// Network play as a whole, for the program's start and its ways out: which side this window
// is, and ending whichever network thread runs.
#pragma once

// Any thread, on the way out: the other side is told, and the network thread ends.
void StopNetPlay();
