// The start-up in its fixed order and the shell's loop, which runs every screen and takes
// back control from it, so that going to the main menu never deepens the stack.
#include "shell/program.h"

#include "display/glyph_font.h"
#include "machine/clock.h"
#include "machine/screen.h"
#include "match/pacer.h"
#include "match/sprites.h"
#include "music/fm_chip.h"
#include "music/song.h"
#include "shell/main_menu.h"

void ResetProgramState() {
  gameSettings = GameSettings{};
  matchState = MatchState{};
  screen = ScreenModel{};
  pacerState = PacerState{};
  currentSong = Song{};
  glyphFont.fill(0);
  leftPaddleSprite = Sprite{};
  rightPaddleSprite = Sprite{};
  ballSprite = Sprite{};
}

void StartMachine() {
  SeedRandom(ClockSeconds());
  ResetFmChip();
  ClearScreen();
}

void SetStartSettings() {
  gameSettings.computerRange = 75;
  gameSettings.pulseLevel = 0;
  gameSettings.pulseRising = 1;
  gameSettings.songChoice = 1;
}

void StartGraphicsScreen() {
  ClearScreen();
  SetGraphicsMode();
  for (int entry = 0; entry <= 255; ++entry) SetPaletteEntry(entry, 0, 0, 0);
  BuildSprites();
}

Transfer StartUp() {
  StartMachine();
  LoadSong("mking.zvr");
  if (!LoadGlyphFont()) return Transfer::ExitProgram;
  SetStartSettings();
  StartGraphicsScreen();
  return Transfer::EnterMainMenu;
}

Transfer RunTransfer(Transfer transfer) {
  switch (transfer) {
    case Transfer::EnterMainMenu:
      return EnterMainMenu();
    case Transfer::Continue:
    case Transfer::ShowMainMenu:
      return ShowMainMenu();
    case Transfer::ExitProgram:
      break;
  }
  return Transfer::ExitProgram;
}

int RunProgram() {
  Transfer next = StartUp();
  while (next != Transfer::ExitProgram) next = RunTransfer(next);
  return 0;
}
