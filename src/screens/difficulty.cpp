// The difficulty screen: four levels under a palette highlight, each a computerRange.
#include <string>

#include "display/glyph_font.h"
#include "machine/keyboard.h"
#include "machine/screen.h"
#include "screens/setup_screens.h"
#include "shell/game_state.h"

namespace {

struct Level {
  const char* text;
  int16_t x, y;
  int16_t computerRange;
};

constexpr Level levels[4] = {
    {"I am now housebroken, barely", 0, 55, 46},
    {"My mother still dresses me", 5, 70, 75},
    {"I wrote my own version of Pong", -22, 85, 130},
    {"I wrote *this* version of Pong!", -28, 100, 32766},
};

// Level n's text is drawn in entry 189 + n; entry 194 belongs to the same block of the menu.
constexpr int firstLevelEntry = 190;
constexpr int lastBlockEntry = 194;

void Highlight(int16_t difficultyLevel) {
  for (int entry = firstLevelEntry; entry <= lastBlockEntry; ++entry) {
    SetPaletteEntry(entry, 13, 13, 0);
  }
  SetPaletteEntry(firstLevelEntry - 1 + difficultyLevel, 50, 50, 0);
}

}  // namespace

void DifficultyScreen() {
  ClearScreen();
  DrawText("Select the desired difficulty level", 2, 10, 1, 3, 3, 0);
  int16_t difficultyLevel = 1;
  Highlight(difficultyLevel);
  for (int i = 0; i < 4; ++i) {
    DrawText(levels[i].text, levels[i].x, levels[i].y, 1, 1, 1,
             static_cast<int16_t>(firstLevelEntry + i));
  }
  // Characters 24 and 25 are the arrows of the PC character set.
  const std::string hint =
      std::string("Use the ") + char(24) + " and " + char(25) + " keys to choose.";
  DrawText(hint, 20, 160, 1, 1, 5, 128);
  DrawText("Press Enter or Escape to leave.", 20, 175, 1, 1, 5, 128);

  for (;;) {
    const std::string key = WaitForKey();
    if (key == downArrowKey) {
      difficultyLevel = difficultyLevel < 4 ? difficultyLevel + 1 : 1;
    } else if (key == upArrowKey) {
      difficultyLevel = difficultyLevel > 1 ? difficultyLevel - 1 : 4;
    } else if (key == enterKey || key == escapeKey) {
      // Escape does not cancel: the highlighted level is taken either way.
      break;
    }
    Highlight(difficultyLevel);
  }
  gameSettings.computerRange = levels[difficultyLevel - 1].computerRange;
}
