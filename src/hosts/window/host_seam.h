// The window host's side of the seam of machine/host.h: its functions run on the game
// thread, over real clocks, the key queue, the frame hand-over and the sound.
#pragma once

// Readies the game-thread side of the seam before the game starts.
void PrepareGameSeam();
