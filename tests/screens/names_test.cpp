// The name screens and the scoreboard labels made from the typed names.
#include "machine/keyboard.h"
#include "screens/setup_screens.h"
#include "support/match_fixture.h"

namespace {

// The labels are both input and output: the typed name goes in and is replaced in place by ten
// columns and a colon. "Al" gains eight spaces, and "Abcdefghij  kl" loses everything after the j.
TEST(FinishPlayerLabels, DefaultsPaddingAndCutting) {
  struct Case {
    const char *left, *right;
    const char *leftLabel, *rightLabel;
  };
  const Case cases[] = {
      {"", "", "ZOX Racer :", "Rolf T    :"},
      {"Al", "Computer", "Al        :", "Computer  :"},
      {"Abcdefghij", "", "Abcdefghij:", "Rolf T    :"},
      {"Abcdefghij  kl", "x", "Abcdefghij:", "x         :"},
      {" ", "  ", "          :", "          :"},  // spaces are a name, not an empty one
  };
  for (const Case& c : cases) {
    matchState.leftLabel = c.left;
    matchState.rightLabel = c.right;
    // A marker that shows the labels are finished without touching the stored name.
    matchState.leftName = "kept";
    FinishPlayerLabels();
    EXPECT_EQ(matchState.leftLabel, c.leftLabel) << '"' << c.left << '"';
    EXPECT_EQ(matchState.rightLabel, c.rightLabel) << '"' << c.right << '"';
    EXPECT_EQ(matchState.leftName, "kept");
  }
}

class NameScreenTest : public MatchTest {};

TEST_F(NameScreenTest, TwoPlayersKeepTheNamesAsTypedAndLabelsGetDefaults) {
  gameSettings.mode = 2;
  // Enter ends the first name, Escape ends the second with nothing typed, and "n" declines the
  // controls page. The second name stays empty while its label takes the default.
  QueueKeys({"A", "l", enterKey, escapeKey, "n"});
  AskTwoPlayerNames();
  EXPECT_EQ(ReplayPendingKeys(), 0u);
  EXPECT_EQ(matchState.leftName, "Al");
  EXPECT_EQ(matchState.rightName, "");
  EXPECT_EQ(matchState.leftLabel, "Al        :");
  EXPECT_EQ(matchState.rightLabel, "Rolf T    :");
}

TEST_F(NameScreenTest, OnePlayerFacesTheComputer) {
  gameSettings.mode = 1;
  // A leftover name from an earlier match, which the one-player screen must overwrite with
  // "Computer".
  matchState.rightName = "someone";
  QueueKeys({enterKey, "n"});
  AskOnePlayerName();
  EXPECT_EQ(ReplayPendingKeys(), 0u);
  EXPECT_EQ(matchState.leftName, "");
  EXPECT_EQ(matchState.leftLabel, "ZOX Racer :");
  EXPECT_EQ(matchState.rightName, "Computer");
  EXPECT_EQ(matchState.rightLabel, "Computer  :");
}

}  // namespace
