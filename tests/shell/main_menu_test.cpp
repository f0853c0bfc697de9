/*
 * Drives the main menu with queued keys and judges it by the state left behind: the chosen mode,
 * the bright palette entry, the game speed and the keys still unread. Each run needs a scratch
 * folder with the block font and a fresh headless machine before any keys are queued. Some tests
 * run the whole program, while another takes one transfer at a time to see which screen is asked
 * for next. The last compares stack use over short and long sessions.
 */
#include <gtest/gtest.h>

#include "machine/keyboard.h"
#include "machine/screen.h"
#include "shell/game_state.h"
#include "support/headless.h"

namespace {

struct MenuCase {
  const char* name;
  std::vector<std::string> keys;  // all of them end by choosing item 7
};

// Entries 190 to 196 stand for items 1 to 7, and the chosen one is bright yellow.
bool Highlighted(int entry) {
  return screen.palette[entry] == std::array<uint8_t, 3>{50, 50, 0};
}

TEST(MainMenu, ArrowsWrapAndOtherKeysLeaveTheHighlight) {
  const std::vector<MenuCase> cases = {
      {"up from item 1 wraps to 7", {upArrowKey, enterKey}},
      {"six downs reach 7",
       {downArrowKey, downArrowKey, downArrowKey, downArrowKey, downArrowKey, downArrowKey,
        enterKey}},
      {"down from 7 wraps to 1", {upArrowKey, downArrowKey, upArrowKey, enterKey}},
      {"plain H and P are no arrows", {"H", "P", upArrowKey, "h", "x", enterKey}},
  };
  for (const MenuCase& c : cases) {
    ScratchFolder folder;
    folder.WriteBlockFont();
    BeginHeadless();
    QueueKeys(c.keys);
    EXPECT_EQ(RunProgram(), 0) << c.name;
    EXPECT_EQ(gameSettings.mode, 7) << c.name;
    EXPECT_FALSE(screen.graphicsMode) << c.name;
    // An empty queue proves that the final Enter was the key that ended the program, not an
    // earlier one.
    EXPECT_EQ(ReplayPendingKeys(), 0u) << c.name;
    for (int entry = 190; entry <= 195; ++entry) EXPECT_FALSE(Highlighted(entry)) << c.name;
    EXPECT_TRUE(Highlighted(196)) << c.name;
  }
}

TEST(MainMenu, DrawsTheMenuAfreshWithTheHighlightOnItemOne) {
  ScratchFolder folder;
  folder.WriteBlockFont();
  BeginHeadless();
  ASSERT_EQ(StartUp(), Transfer::EnterMainMenu);
  // Any value other than 2 would do; it makes the reset on entering the menu visible.
  gameSettings.gameSpeed = 4.0f;
  EXPECT_EQ(RunTransfer(Transfer::EnterMainMenu), Transfer::ShowMainMenu);
  EXPECT_EQ(gameSettings.gameSpeed, 2.0f);
  // Item 4 opens the difficulty screen; Enter there leaves it, and the menu comes back.
  QueueKeys({downArrowKey, downArrowKey, downArrowKey, enterKey, enterKey});
  EXPECT_EQ(RunTransfer(Transfer::ShowMainMenu), Transfer::ShowMainMenu);
  EXPECT_EQ(gameSettings.mode, 4);
  EXPECT_EQ(gameSettings.computerRange, 46);
  // Escape does not leave the menu. The up arrow then reaches item 7 only because the redrawn menu
  // starts at item 1 again, not at item 4.
  QueueKeys({escapeKey, upArrowKey, enterKey});
  EXPECT_EQ(RunTransfer(Transfer::ShowMainMenu), Transfer::ExitProgram);
  EXPECT_TRUE(Highlighted(196));
  // The setup screen returned to the menu alone: the speed was not reset again.
  EXPECT_EQ(gameSettings.gameSpeed, 2.0f);
}

TEST(MainMenu, AThousandTripsThroughASetupScreenLeaveTheStackAsItWas) {
  ScratchFolder folder;
  folder.WriteBlockFont();
  // Each trip opens the difficulty screen and leaves it; the last two keys wrap to item 7 and
  // exit.
  auto stackSpreadAfterTrips = [](int count) {
    BeginHeadless();
    for (int i = 0; i < count; ++i) {
      QueueKeys({downArrowKey, downArrowKey, downArrowKey, enterKey, enterKey});
    }
    QueueKeys({upArrowKey, enterKey});
    EXPECT_EQ(RunProgram(), 0);
    return ReplayStackSpreadBytes();
  };
  const size_t spreadAfterTen = stackSpreadAfterTrips(10);
  // A spread of zero would make the comparison below pass without measuring anything.
  EXPECT_GT(spreadAfterTen, 0u);
  // If each return to the menu were a nested call, a thousand trips would reach deeper than ten.
  EXPECT_EQ(stackSpreadAfterTrips(1000), spreadAfterTen);
}

}  // namespace
