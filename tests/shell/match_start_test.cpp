#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "shell/game_state.h"
#include "shell/headless.h"

namespace {

// Main-menu item 2, both names empty, no controls, then the "Ready?" key.
const std::vector<std::string> startTwoPlayerMatch = {downArrowKey, enterKey, enterKey, enterKey,
                                                      "n", "r"};
const std::vector<std::string> leaveThroughItemSeven = {upArrowKey, enterKey};

TEST(MatchStart, EscapeInARallyGoesBackToTheMenuAtSpeedTwo) {
  ScratchFolder folder;
  folder.WriteBlockFont();
  BeginHeadless();
  // Item 5: the speed screen, three presses of "+" make 5.0, Enter keeps it.
  QueueKeys({downArrowKey, downArrowKey, downArrowKey, downArrowKey, enterKey, "+", "+", "+",
             enterKey});
  QueueKeys(startTwoPlayerMatch);
  QueueKeys({"x", "x", escapeKey});
  QueueKeys(leaveThroughItemSeven);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(gameSettings.mode, 7);
  EXPECT_EQ(gameSettings.gameSpeed, 2.0f);
  EXPECT_EQ(matchState.leftScore + matchState.rightScore, 0);
  // "x" moved the left paddle down for the two frames before Escape, and nothing after.
  EXPECT_EQ(matchState.leftPaddleY, 91);
  EXPECT_EQ(ReplayPendingKeys(), 0u);
}

TEST(MatchStart, TenThousandAbandonedMatchesLeaveTheStackAsItWas) {
  ScratchFolder folder;
  folder.WriteBlockFont();
  auto stackSpreadAfterMatches = [](int count) {
    BeginHeadless(ReplayCosts{100000, 1000, 1000, 1000000});
    for (int i = 0; i < count; ++i) {
      QueueKeys(startTwoPlayerMatch);
      QueueKeys({escapeKey});
    }
    QueueKeys(leaveThroughItemSeven);
    EXPECT_EQ(RunProgram(), 0);
    return ReplayStackSpreadBytes();
  };
  const size_t spreadAfterTen = stackSpreadAfterMatches(10);
  EXPECT_EQ(stackSpreadAfterMatches(10000), spreadAfterTen);
}

}  // namespace
