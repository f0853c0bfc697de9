#include <gtest/gtest.h>

#include "machine/keyboard.h"
#include "machine/screen.h"
#include "shell/game_state.h"
#include "support/headless.h"

namespace {

// Main-menu item 2, both names empty, no controls, then the "Ready?" key.
const std::vector<std::string> startTwoPlayerMatch = {downArrowKey, enterKey, enterKey,
                                                      enterKey,     "n",      "r"};
const std::vector<std::string> leaveThroughItemSeven = {upArrowKey, enterKey};

TEST(MatchStart, EscapeInARallyGoesBackToTheMenuAtSpeedTwo) {
  ScratchFolder folder;
  folder.WriteBlockFont();
  BeginHeadless();
  // Item 5: the speed screen, three presses of "+" make 5.0, Enter keeps it.
  QueueKeys(
      {downArrowKey, downArrowKey, downArrowKey, downArrowKey, enterKey, "+", "+", "+", enterKey});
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

// The speed chosen on the speed screen paces the next match: frames of about 5.08 ms at 5.0
// instead of 2.03 ms at the 2.0 that every full entry into the menu sets.
TEST(MatchStart, AMatchAfterTheSpeedScreenRunsAtTheChosenSpeed) {
  ScratchFolder folder;
  folder.WriteBlockFont();
  std::vector<ReplayStep> steps;
  auto key = [&steps](const std::string& k) {
    ReplayStep step;
    step.kind = ReplayStepKind::Key;
    step.key = k;
    steps.push_back(step);
  };
  auto wait = [&steps](int64_t ns) {
    ReplayStep step;
    step.kind = ReplayStepKind::Wait;
    step.waitNs = ns;
    steps.push_back(step);
  };
  // Item 5 and three "+" make 5.0; item 1, no name, no controls, then the "Ready?" key.
  for (const std::string& k : {downArrowKey, downArrowKey, downArrowKey, downArrowKey, enterKey,
                               std::string("+"), std::string("+"), std::string("+"), enterKey,
                               enterKey, enterKey, std::string("n"), std::string("r")}) {
    key(k);
  }
  // The speed screen calibrates the pacer within two ticks, so the rally is under way well
  // before 0.2 s; Escape at 0.6 s comes before the ball can reach either side.
  wait(600'000'000);
  key(escapeKey);
  key(upArrowKey);
  key(enterKey);
  wait(1'000'000'000'000);
  ReplayBeginProgram(FailOnStarvedKeyWait, {}, steps);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(gameSettings.mode, 7);
  EXPECT_EQ(gameSettings.gameSpeed, 2.0f);
  // Between 0.4 s and 0.5 s of rally: about 80 to 100 frames at 5.0, 200 or more at 2.0.
  EXPECT_GE(matchState.frameCount, 75);
  EXPECT_LE(matchState.frameCount, 100);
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
