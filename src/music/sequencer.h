// The song sequencer: one step of every channel per call, timed by ClockSeconds.
#pragma once

void MusicTick();
void RewindSong();
