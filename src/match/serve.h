// Match reset, the serve with its scoreboard and "Ready?" wait, and the match end.
#pragma once

#include <string>

#include "shell/game_state.h"

void ResetMatch();

// Continue when the rally is to go on; otherwise the match has ended and this is where
// control goes (EnterMainMenu or ExitProgram).
Transfer Serve();

Transfer ShowMatchEnd();

// The scoreboard line printed at every serve.
std::string ScoreboardLine();
