// The program entry shared by both hosts: the start-up, then the shell's loop of screens.
#pragma once

#include "shell/game_state.h"

// Puts every program-wide record back to its value at program start (for tests that run
// the program more than once in one process).
void ResetProgramState();

// Runs the start-up (seed, chip reset, default song, font, graphics screen, sprites).
// Returns ExitProgram when the font is missing, else EnterMainMenu.
Transfer StartUp();

// Runs the whole program and returns its exit status (0 on every way out).
int RunProgram();

// One step of the shell's loop: runs the transfer's target and returns the next transfer.
Transfer RunTransfer(Transfer transfer);
