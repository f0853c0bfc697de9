// The main menu: the title, seven items with a palette highlight, and the dispatch.
#pragma once

#include "shell/game_state.h"

// Silences the chip, sets gameSpeed 2.0; the shell then shows the menu.
Transfer EnterMainMenu();

// Draws the menu with its first item highlighted.
void DrawMainMenu();

// Draws the menu, waits for a choice and runs it. Returns where control goes next.
Transfer ShowMainMenu();

// Starts a match after a name screen: match palette, reset, first serve, rally.
Transfer StartMatch();
