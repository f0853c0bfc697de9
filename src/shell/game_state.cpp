// The program-wide records, zero until the start-up sets them.
#include "shell/game_state.h"

GameSettings gameSettings;
MatchState matchState;
