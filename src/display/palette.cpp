// The palette loads of the menus and the match, and the one-step pulse of the centre line.
#include "display/palette.h"

#include "machine/screen.h"
#include "shell/game_state.h"

namespace {

constexpr int centreLineEntry = 254;
constexpr int pulseTop = 63;
constexpr int pulseBottom = 20;

}  // namespace

void LoadColourRamps() {
  for (int i = 1; i <= 63; ++i) {
    SetPaletteEntry(i, i, 0, 0);        // red
    SetPaletteEntry(63 + i, 0, 0, i);   // blue
    SetPaletteEntry(126 + i, i, 0, i);  // magenta
  }
}

// Entries 200..207: the ball's rings, darkest outside.
void LoadBallColours() {
  for (int i = 200; i <= 207; ++i) SetPaletteEntry(i, 30 + 4 * (i - 200), 0, 0);
}

void LoadMatchPalette() {
  ResetPalette();
  for (int i = 1; i <= 10; ++i) {
    const int grey = 27 + 3 * i;  // the paddles' rings, lightest outside
    SetPaletteEntry(i, grey, grey, grey);
  }
  LoadBallColours();
}

void PulseCentreLine() {
  SetPaletteEntry(centreLineEntry, 0, 0, gameSettings.pulseLevel);
  if (gameSettings.pulseRising == 1) {
    ++gameSettings.pulseLevel;
  } else if (gameSettings.pulseRising == 2) {
    --gameSettings.pulseLevel;
  }
  if (gameSettings.pulseLevel == pulseTop) {
    gameSettings.pulseRising = 2;
  } else if (gameSettings.pulseLevel == pulseBottom) {
    gameSettings.pulseRising = 1;
  }
}
