// The program entry shared by both hosts: the start-up, then the shell's loop of screens.
#pragma once

#include "shell/game_state.h"

// Puts every program-wide record back to its value at program start (for tests that run
// the program more than once in one process).
void ResetProgramState();

// Runs the start-up (seed, chip reset, default song, font, settings, graphics screen,
// sprites). Returns ExitProgram when the font is missing, else EnterMainMenu.
Transfer StartUp();

// The start-up's steps, in its order, for the benchmark and the tests that begin part way.
// Seeds the random numbers from the clock, silences the chip and homes the text cursor.
void StartMachine();
// The settings every run starts with: the computer's level, the centre line's pulse, the song.
void SetStartSettings();
// The graphics screen under an all-black palette, with the sprites drawn and captured. The
// paddles stay drawn: the menu that follows clears the screen.
void StartGraphicsScreen();

// Runs the whole program and returns its exit status (0 on every way out).
int RunProgram();

// One step of the shell's loop: runs the transfer's target and returns the next transfer.
Transfer RunTransfer(Transfer transfer);
