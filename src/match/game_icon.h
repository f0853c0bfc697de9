// The game's icon: a paddle on each side and the ball between them, from the game's own
// sprites in the match colours, on a transparent square; the install's and the window's.
#pragma once

#include <cstdint>
#include <vector>

// sidePixels * sidePixels pixels row by row, red, green, blue and alpha each; empty when
// sidePixels is not positive. Builds the sprites on the screen model and puts the screen and
// the sprites back as they were, so it must not run while the game draws on another thread.
std::vector<uint8_t> DrawGameIcon(int sidePixels);
