// Keeps the complaints libraries print while they probe for a device off the terminal, where
// the game gives one line of its own instead.
#pragma once

// Points standard error at /dev/null; returns what to give back to RestoreStderr.
int SilenceStderr();

void RestoreStderr(int saved);
