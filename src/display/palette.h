// Palette loads and effects: the colour ramps, the ball's reds, the match palette and the
// centre-line pulse.
#pragma once

void LoadColourRamps();
void LoadBallColours();
void LoadMatchPalette();
void PulseCentreLine();
