/*
 * Checks program start with and without a usable font file. Two tests run the whole program and
 * expect the font message on the text screen; the third calls only the start-up step, so its
 * screen, sprites and chip writes can be read before the menu runs.
 */
#include <gtest/gtest.h>

#include "display/glyph_font.h"
#include "machine/keyboard.h"
#include "machine/screen.h"
#include "match/sprites.h"
#include "shell/game_state.h"
#include "support/headless.h"

namespace {

TEST(StartUp, MissingFontEndsOnTheTextScreenAfterAKey) {
  ScratchFolder folder;
  BeginHeadless();
  QueueKeys({"x"});
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(ReplayTextOutput(), std::string(fontMessage) + "\n");
  EXPECT_FALSE(screen.graphicsMode);
  EXPECT_EQ(ReplayPendingKeys(), 0u);
  // The relative name resolves inside the scratch folder, so this shows that the run created no
  // font there.
  EXPECT_FALSE(std::filesystem::exists("basefont.dat"));
}

TEST(StartUp, OneByteFontCountsAsMissing) {
  ScratchFolder folder;
  folder.Write("basefont.dat", {7});
  BeginHeadless();
  QueueKeys({"\r"});
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(ReplayTextOutput(), std::string(fontMessage) + "\n");
  EXPECT_FALSE(screen.graphicsMode);
}

TEST(StartUp, BuildsTheSpritesUnseenAndShowsNothingBeforeTheMenu) {
  ScratchFolder folder;
  folder.WriteBlockFont();
  BeginHeadless();
  EXPECT_EQ(StartUp(), Transfer::EnterMainMenu);
  EXPECT_TRUE(screen.graphicsMode);
  for (int entry = 0; entry < 256; ++entry) {
    // The OR is 0 only when all three components are 0.
    EXPECT_EQ(screen.palette[entry][0] | screen.palette[entry][1] | screen.palette[entry][2], 0)
        << "entry " << entry;
  }
  EXPECT_EQ(leftPaddleSprite.width, 12);
  EXPECT_EQ(leftPaddleSprite.height, 43);
  EXPECT_EQ(ballSprite.width, 17);
  // The paddles stay drawn (in black) until the menu clears the screen; the ball is wiped.
  EXPECT_EQ(ReadPixel(1, 90), 10);
  EXPECT_EQ(ReadPixel(151, 100), 0);
  EXPECT_EQ(ReplayFramesOffered(), 0);
  EXPECT_EQ(gameSettings.computerRange, 75);
  EXPECT_EQ(gameSettings.pulseRising, 1);
  EXPECT_EQ(gameSettings.songChoice, 1);
  // The chip is reset first, then again by the (missing) default song's load.
  const std::vector<FmRegisterWrite>& writes = ReplayFmWrites();
  // Two resets of 244 writes make 488, so index 243 ends the first one. ASSERT stops a shorter log
  // from being indexed below.
  ASSERT_EQ(writes.size(), 488u);
  EXPECT_EQ(writes.front().reg, 0x01);
  EXPECT_EQ(writes[243].reg, 0xF4);
}

}  // namespace
