// Long runs on the headless host: a million rally frames under random keys, and a thousand
// matches played out in a row, with the stack and the heap watched for growth.
#include <gtest/gtest.h>
#include <malloc.h>

#include <random>

#include "display/palette.h"
#include "machine/keyboard.h"
#include "machine/screen.h"
#include "match/rally.h"
#include "match/serve.h"
#include "shell/game_state.h"
#include "shell/main_menu.h"
#include "support/headless.h"

namespace {

// Coarse virtual costs: the pacer calibrates to a few hundred iterations a tick, so a frame
// costs little real time while keeping its shape.
ReplayCosts CoarseCosts() {
  return ReplayCosts{100000, 1000, 1000, 1000000};
}

void StartTwoPlayerMatchAtMenu(ScratchFolder& folder) {
  folder.WriteBlockFont();
  BeginHeadless(CoarseCosts());
  ASSERT_EQ(StartUp(), Transfer::EnterMainMenu);
  EnterMainMenu();
}

void PrepareMatch(int16_t mode) {
  gameSettings.mode = mode;
  matchState.leftLabel = "Left      :";
  matchState.rightLabel = "Right     :";
  LoadMatchPalette();
  ResetMatch();
}

void ExpectSpritesOnTheCourt() {
  const MatchState& m = matchState;
  ASSERT_GE(m.leftPaddleY, 11);
  ASSERT_LE(m.leftPaddleY, 156);
  ASSERT_GE(m.rightPaddleY, 11);
  ASSERT_LE(m.rightPaddleY, 156);
  ASSERT_GE(m.ballX, 9);
  ASSERT_LE(m.ballX, 293);
  ASSERT_GE(m.ballY, 11);
  ASSERT_LE(m.ballY, 182);
}

size_t HeapInUse() {
  return mallinfo2().uordblks;
}

TEST(Soak, AMillionRallyFramesUnderRandomKeys) {
  ScratchFolder folder;
  StartTwoPlayerMatchAtMenu(folder);
  std::mt19937 random(20261222);
  const std::vector<std::string> keys = {
      upArrowKey, downArrowKey, enterKey, "w", "x", "s", "W", "q", " ", std::string(1, '\0') + "K"};
  int16_t mode = 2;
  PrepareMatch(mode);
  ReplayQueueKey("r");
  ASSERT_EQ(Serve(), Transfer::Continue);
  size_t heapAfterWarmUp = 0;
  int matchesEnded = 0;
  int16_t previousFrameCount = matchState.frameCount;
  for (int frame = 1; frame <= 1000000; ++frame) {
    if (ReplayPendingKeys() == 0) ReplayQueueKey(keys[random() % keys.size()]);
    // Now and then an Escape abandons the match; and the match end is answered to go on.
    if (random() % 20000 == 0) ReplayQueueKey(escapeKey);
    const Transfer next = RallyFrame();
    if (next != Transfer::Continue) {
      ASSERT_EQ(next, Transfer::EnterMainMenu);
      ++matchesEnded;
      mode = mode == 1 ? 2 : 1;
      PrepareMatch(mode);
      ReplayQueueKey("r");
      ASSERT_EQ(Serve(), Transfer::Continue);
    }
    ExpectSpritesOnTheCourt();
    const int16_t count = matchState.frameCount;
    ASSERT_TRUE(count == previousFrameCount + 1 || (previousFrameCount == 15000 && count == 1) ||
                next != Transfer::Continue)
        << previousFrameCount << " -> " << count;
    previousFrameCount = count;
    if (frame % 10000 == 0) ReplayClearFmWrites();
    if (frame == 100000) heapAfterWarmUp = HeapInUse();
  }
  EXPECT_GT(matchesEnded, 0);
  // The heap may wobble by a few strings and queue blocks, never by the frames played.
  EXPECT_LT(HeapInUse(), heapAfterWarmUp + 64 * 1024);
}

TEST(Soak, AThousandMatchesPlayedOutInARow) {
  ScratchFolder folder;
  StartTwoPlayerMatchAtMenu(folder);
  size_t spreadAfterFirstMatches = 0;
  size_t heapAfterFirstMatches = 0;
  for (int match = 1; match <= 1000; ++match) {
    PrepareMatch(2);
    ReplayQueueKey("r");
    Transfer next = Serve();
    ASSERT_EQ(next, Transfer::Continue);
    // No paddle key: the ball scores by itself. One harmless key a frame is taken either by the
    // frame's own key read or, after a point, by the "Ready?" wait; "y" answers the match end.
    while (next == Transfer::Continue) {
      if (ReplayPendingKeys() == 0) ReplayQueueKey("y");
      next = RallyFrame();
    }
    ASSERT_EQ(next, Transfer::EnterMainMenu) << "match " << match;
    ASSERT_TRUE(matchState.leftScore == 7 || matchState.rightScore == 7);
    EnterMainMenu();
    ReplayClearFmWrites();
    if (match == 10) {
      spreadAfterFirstMatches = ReplayStackSpreadBytes();
      heapAfterFirstMatches = HeapInUse();
    }
  }
  EXPECT_EQ(ReplayStackSpreadBytes(), spreadAfterFirstMatches);
  EXPECT_LT(HeapInUse(), heapAfterFirstMatches + 64 * 1024);
}

}  // namespace
