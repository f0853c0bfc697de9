// The F2 figures for the curious: presents and game frames a second, the sound's latency and
// the process's share of a core, in a line over the picture's corner, new every second.
#pragma once

#include <string>

// Main thread.
void ToggleFigures();

// The line as it reads now; "" while the figures are hidden.
std::string FiguresLine();

// At every turn of the event loop: a second after the last figures, new ones, and the
// picture drawn again with them (a paused game sends no frames to carry them).
void ServeFigures();
