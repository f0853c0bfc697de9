// The question before a match whether to show the controls, and the two controls pages.
#include <span>
#include <string>

#include "display/glyph_font.h"
#include "machine/keyboard.h"
#include "machine/screen.h"
#include "music/sequencer.h"
#include "screens/setup_screens.h"
#include "shell/game_state.h"

namespace {

struct PageLine {
  const char* text;
  int16_t x, y, xStep, yStep, style, colour;
};

// Draws in table order; the rows carry their own positions, so nothing here wraps or spaces them.
void DrawPage(std::span<const PageLine> lines) {
  for (const PageLine& l : lines) DrawText(l.text, l.x, l.y, l.xStep, l.yStep, l.style, l.colour);
}

}  // namespace

// Upper-casing lets y and Y both show the controls; any other key goes straight on to the match.
void AskShowControls() {
  ClearScreen();
  DrawText("Do you wish to see the controls?", 10, 90, 1, 1, 5, 128);
  const std::string key = UpperCaseKey(WaitForKey());
  if (key == "Y") {
    if (gameSettings.mode == 1)
      ShowOnePlayerControls();
    else
      ShowTwoPlayerControls();
  }
  // The controls pages return with their text still on the screen, so this wipes either the page
  // or the question.
  ClearScreen();
  // Every match starts with its song from the top.
  RewindSong();
}

void ShowOnePlayerControls() {
  static constexpr PageLine lines[] = {
      {"Your controls are:", 2, 0, 2, 2, 3, 0},
      {"Move Up : Up arrow key", 0, 50, 1, 1, 5, 128},
      {"Move Down : Down arrow key", 0, 65, 1, 1, 5, 128},
      {"Stop Moving : Enter key", 0, 80, 1, 1, 5, 128},
  };
  ClearScreen();
  DrawPage(lines);
  WaitAnyKey();
}

void ShowTwoPlayerControls() {
  // The page is split into three tables because the players' names are known only at run time and
  // go between them. Rows step by 15 pixels from 30 to 180, with 45 and 135 left for the names and
  // 105 left blank to part the two players.
  static constexpr PageLine firstLines[] = {
      {"The controls are : ", 2, 0, 2, 2, 3, 0},
      {"The first player (bar on the left)", 0, 30, 1, 1, 2, 63},
  };
  static constexpr PageLine firstKeys[] = {
      {"Move Up : The 'W' key", 0, 60, 1, 1, 5, 128},
      {"Move Down : The 'X' key", 0, 75, 1, 1, 5, 128},
      {"Stop Moving : The 'S' key", 0, 90, 1, 1, 5, 128},
      {"The second player (bar on the right)", 0, 120, 1, 1, 2, 63},
  };
  static constexpr PageLine secondKeys[] = {
      {"Move Up : The up arrow key", 0, 150, 1, 1, 5, 128},
      {"Move Down : The down arrow key", 0, 165, 1, 1, 5, 128},
      {"Stop Moving : The Enter key", 0, 180, 1, 1, 5, 128},
  };
  const MatchState& m = matchState;
  ClearScreen();
  DrawPage(firstLines);
  // Uses leftName, the name as typed, since leftLabel has by now been padded or cut to ten
  // characters and given a colon.
  DrawText("aka " + m.leftName + " :", 10, 45, 1, 1, 2, 63);
  DrawPage(firstKeys);
  DrawText("aka " + m.rightName + " :", 10, 135, 1, 1, 2, 63);
  DrawPage(secondKeys);
  // Holds the page until a key is pressed; without it AskShowControls would clear the screen at
  // once.
  WaitAnyKey();
}
