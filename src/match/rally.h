// The rally loop: one frame at a time, pixel-probe collisions, keys, music, redraw, pacing.
#pragma once

#include "shell/game_state.h"

// One frame of the rally. Continue while the rally goes on; otherwise where control goes.
Transfer RallyFrame();

// Frames until the match ends or is abandoned.
Transfer RunRally();
