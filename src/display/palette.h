// Palette loads and effects: the colour ramps, the match palette and the centre-line pulse.
#pragma once

void LoadColourRamps();
void LoadMatchPalette();
void PulseCentreLine();
