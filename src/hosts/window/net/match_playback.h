// Playing a match recording back in the window: its pictures and its sound at their times,
// the window's pause holding both, the right arrow skipping ahead, Escape ending it.
#pragma once

#include <string>

void SetMatchToPlay(const std::string& path);

// Runs in the window host where the game would. 0 at the end of the recording or on Escape;
// 1, with one line, when the file cannot be read or is damaged.
int RunMatchPlayback();
