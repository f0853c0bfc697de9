// The key readers of both control modes and the computer opponent.
#pragma once

enum class ControlResult { Continue, MatchAbandoned };

ControlResult PollOnePlayerControls();
ControlResult PollTwoPlayerControls();
void ChooseComputerMotion();
