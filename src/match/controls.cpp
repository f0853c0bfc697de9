// The key readers of both control modes and the computer opponent. Each frame reads at most
// one key, so keys typed faster than the frames stay queued for the frames that follow.
#include "match/controls.h"

#include <cmath>
#include <string>

#include "machine/clock.h"
#include "machine/keyboard.h"
#include "shell/game_state.h"

ControlResult PollTwoPlayerControls() {
  const std::string key = UpperCaseKey(PollKey());
  // The first player's letters are tested first; both players share this one read.
  if (key == "W") {
    matchState.leftMotion = Up;
  } else if (key == "X") {
    matchState.leftMotion = Down;
  } else if (key == "S") {
    matchState.leftMotion = Stop;
  } else if (key == escapeKey) {
    return ControlResult::MatchAbandoned;
  } else if (key == upArrowKey) {
    matchState.rightMotion = Up;
  } else if (key == downArrowKey) {
    matchState.rightMotion = Down;
  } else if (key == enterKey) {
    matchState.rightMotion = Stop;
  }
  return ControlResult::Continue;
}

ControlResult PollOnePlayerControls() {
  const std::string key = UpperCaseKey(PollKey());
  if (key == escapeKey) return ControlResult::MatchAbandoned;
  if (key == upArrowKey) {
    matchState.leftMotion = Up;
  } else if (key == downArrowKey) {
    matchState.leftMotion = Down;
  } else if (key == enterKey) {
    matchState.leftMotion = Stop;
  }
  ChooseComputerMotion();
  return ControlResult::Continue;
}

void ChooseComputerMotion() {
  const double r = RandomUnit();
  const auto aimDraw = static_cast<int16_t>(std::floor(r * gameSettings.computerRange) + 1.0);
  // Once in computerRange frames the computer aims 40 rows too high: its only mistake.
  const int aimOffset = aimDraw == 1 ? 50 : 10;
  const int aimRow = matchState.rightPaddleY + 23;
  const int ballAim = matchState.ballY - aimOffset;
  if (ballAim < aimRow) {
    matchState.rightMotion = Up;
  } else if (ballAim > aimRow) {
    matchState.rightMotion = Down;
  } else {
    matchState.rightMotion = Stop;
  }
}
