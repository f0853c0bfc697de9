// The main menu: title, credits and seven items, highlighted by palette writes alone.
#include "shell/main_menu.h"

#include "build_settings.h"
#include "display/glyph_font.h"
#include "display/palette.h"
#include "machine/keyboard.h"
#include "machine/screen.h"
#include "match/rally.h"
#include "match/serve.h"
#include "music/fm_chip.h"
#include "music/soundtrack_screen.h"
#include "screens/setup_screens.h"

namespace {

// Runs one visit to the menu: the items are drawn once, each in a palette entry of its own, the
// arrow keys then recolour those entries, and Enter yields a number from 1 to 7 that selects the
// action. Setup screens hand back ShowMainMenu as a value, so the shell's loop draws the menu
// afresh, while a match hands back whatever its serve or rally returned.
struct MenuItem {
  const char* text;
  int16_t x;
  int16_t y;
};

constexpr MenuItem menuItems[7] = {
    {"1 Player vs. Computer", 20, 95},    {"2 Players vs. Each Other", 0, 110},
    {"Pick the Soundtrack", 20, 125},     {"Select the Difficulty", 10, 140},
    {"Change Game Speed", 20, 155},       {"Stupid Text to Read if You're Bored", -65, 170},
    {"Exit Bouncetron!! v2.0", -10, 185},
};

constexpr int firstItemEntry = 190;

// Dims all seven entries before lighting one, so the previous position need not be known. The
// cursor counts from 1: item 3 lights entry 192.
void HighlightItem(int16_t menuCursor) {
  for (int entry = firstItemEntry; entry <= firstItemEntry + 6; ++entry) {
    SetPaletteEntry(entry, 13, 13, 0);
  }
  SetPaletteEntry(menuCursor + firstItemEntry - 1, 50, 50, 0);
}

int16_t ChooseItem() {
  int16_t menuCursor = 1;
  for (;;) {
    const std::string key = WaitForKey();
    if (key == upArrowKey) {
      // Wraps at both ends: up from 1 gives 7, down from 7 gives 1.
      menuCursor = menuCursor > 1 ? menuCursor - 1 : 7;
    } else if (key == downArrowKey) {
      menuCursor = menuCursor < 7 ? menuCursor + 1 : 1;
    } else if (key == enterKey) {
      return menuCursor;
    }
    HighlightItem(menuCursor);
  }
}

}  // namespace

void DrawMainMenu() {
  ClearScreen();
  LoadColourRamps();
  DrawText("Bouncetron!! v2.0", 10, 2, 2, 3, 3, 0);
  DrawText(creditLine1, 55, 40, 1, 1, 2, 64);
  DrawText(creditLine2, 25, 55, 1, 1, 2, 64);
  SetPaletteEntry(128, 0, 50, 0);
  DrawText("Please select one of the following:", 0, 75, 1, 1, 5, 128);
  // Starts at 191 because entry 190 is lit below, matching the cursor's start at 1 in ChooseItem.
  for (int entry = firstItemEntry + 1; entry <= firstItemEntry + 6; ++entry) {
    SetPaletteEntry(entry, 13, 13, 0);
  }
  SetPaletteEntry(firstItemEntry, 50, 50, 0);
  for (int item = 0; item < 7; ++item) {
    DrawText(menuItems[item].text, menuItems[item].x, menuItems[item].y, 1, 1, 1,
             static_cast<int16_t>(firstItemEntry + item));
  }
}

Transfer EnterMainMenu() {
  AllKeysOff();
  // Only this full entry resets the speed; returning through ShowMainMenu leaves it alone.
  gameSettings.gameSpeed = 2.0f;
  return Transfer::ShowMainMenu;
}

Transfer StartMatch() {
  LoadMatchPalette();
  ResetMatch();
  const Transfer served = Serve();
  // Any result but Continue goes straight to the shell, and no rally starts.
  if (served != Transfer::Continue) return served;
  return RunRally();
}

Transfer ShowMainMenu() {
  DrawMainMenu();
  const int16_t item = ChooseItem();
  gameSettings.mode = item;
  switch (item) {
    case 1:
      AskOnePlayerName();
      return StartMatch();
    case 2:
      AskTwoPlayerNames();
      return StartMatch();
    case 3:
      SoundtrackScreen();
      return Transfer::ShowMainMenu;
    case 4:
      DifficultyScreen();
      return Transfer::ShowMainMenu;
    case 5:
      SpeedScreen();
      return Transfer::ShowMainMenu;
    case 6:
      ReadingScreen();
      return Transfer::ShowMainMenu;
    // Reached only by item 7, as ChooseItem returns nothing outside 1 to 7.
    default:
      ClearScreen();
      SetTextMode();
      return Transfer::ExitProgram;
  }
}
