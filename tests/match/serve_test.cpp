// The serve: scoreboard line, start positions, the "Ready?" wait; and the match end.
#include "match/serve.h"

#include <map>

#include "machine/clock.h"
#include "machine/keyboard.h"
#include "support/match_fixture.h"

namespace {

TEST_F(MatchTest, ScoreboardLineSpacesScoresAndLabels) {
  struct Case {
    const char *left, *right;
    int16_t leftScore, rightScore;
    const char* line;
  };
  const Case cases[] = {
      {"ZOX Racer :", "Rolf T    :", 2, 5, "ZOX Racer : 2          Rolf T    : 5"},
      {"Al        :", "Computer  :", 0, 0, "Al        : 0          Computer  : 0"},
  };
  for (const Case& c : cases) {
    matchState.leftLabel = c.left;
    matchState.rightLabel = c.right;
    matchState.leftScore = c.leftScore;
    matchState.rightScore = c.rightScore;
    EXPECT_EQ(ScoreboardLine(), c.line);
    EXPECT_EQ(ScoreboardLine().size(), 36u);
  }
}

TEST_F(MatchTest, ServePlacesEverythingAndDropsTheReadyKey) {
  ResetMatch();
  matchState.leftPaddleY = 20;
  matchState.ballX = 40;
  matchState.leftMotion = Up;
  matchState.rightMotion = Down;
  QueueKeys({escapeKey, "w"});
  ASSERT_EQ(Serve(), Transfer::Continue);
  const MatchState& m = matchState;
  EXPECT_EQ(ReplayPendingKeys(), 1u) << "exactly one key ends the wait";
  EXPECT_EQ(m.ballX, 152);
  EXPECT_EQ(m.ballY, 100);
  EXPECT_EQ(m.leftPaddleY, 89);
  EXPECT_EQ(m.rightPaddleY, 89);
  EXPECT_EQ(m.leftMotion, Stop);
  EXPECT_EQ(m.rightMotion, Stop);
  EXPECT_GE(m.ballDirection, 1);
  EXPECT_LE(m.ballDirection, 4);
  // The court: red walls, the centre line whole again where "Ready?" was blanked.
  EXPECT_EQ(screen.palette[255][0], 63);
  EXPECT_EQ(CountPixels(160, 72, 160, 79, 254), 8) << "text row 10, behind the prompt";
  EXPECT_EQ(CountPixels(160, 11, 160, 99, 254), 89);
  EXPECT_EQ(ReadPixel(160, 199), 255);
  EXPECT_EQ(ReadPixel(10, 100), 10);
  EXPECT_EQ(ReadPixel(309, 100), 10);
  // The court lines are drawn after the ball, so the centre line runs through it.
  EXPECT_EQ(ReadPixel(152 + 7, 100 + 8), 206);
  EXPECT_EQ(ReadPixel(152 + 8, 100 + 8), 254);
}

TEST_F(MatchTest, ReadyWaitPollsWithoutYieldingSoTheMusicKeepsPace) {
  // A yielding wait would lose an hour of virtual time per poll; this one loses microseconds.
  ReplayCosts costs;
  costs.idleNs = 3'600'000'000'000;
  ReplayOptions options;
  options.costs = costs;
  ReplayStep wait;
  wait.kind = ReplayStepKind::Wait;
  wait.waitNs = 5'000'000;
  ReplayStep key;
  key.kind = ReplayStepKind::Key;
  key.key = " ";
  ReplayStep later = wait;
  ReplayBeginProgram(AbortOnRunaway, options, {wait, key, later});
  SetGraphicsMode();
  BuildSprites();
  ResetMatch();
  ASSERT_EQ(Serve(), Transfer::Continue);
  EXPECT_GE(ReplayNowNanoseconds(), 5'000'000);
  EXPECT_LT(ReplayNowNanoseconds(), 6'000'000);
}

TEST_F(MatchTest, ServeDirectionsComeEquallyOften) {
  SeedRandom(1234.5f);
  std::map<int, int> seen;
  const int serves = 4000;
  for (int i = 0; i < serves; ++i) {
    ResetMatch();
    QueueKeys({" "});
    ASSERT_EQ(Serve(), Transfer::Continue);
    ++seen[matchState.ballDirection];
  }
  ASSERT_EQ(seen.size(), 4u);
  for (int direction = UpLeft; direction <= DownRight; ++direction) {
    EXPECT_NEAR(seen[direction], serves / 4, 120) << "direction " << direction;
  }
}

struct EndCase {
  const char* name;
  int16_t leftScore, rightScore;
  std::string answer;
  Transfer expected;
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name << ": " << c.leftScore << " to " << c.rightScore << ", answer "
      << testing::PrintToString(c.answer)
      << (c.expected == Transfer::ExitProgram ? ", the game ends" : ", back to the menu");
}

class MatchEndTest : public MatchTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(MatchEndTest, SeventhPointEndsTheMatchAndTheAnswerDecides) {
  const EndCase& c = GetParam();
  ResetMatch();
  matchState.leftScore = c.leftScore;
  matchState.rightScore = c.rightScore;
  matchState.ballX = 40;
  ReplayClearFmWrites();
  QueueKeys({c.answer});
  EXPECT_EQ(Serve(), c.expected);
  EXPECT_EQ(ReplayPendingKeys(), 0u);
  EXPECT_EQ(matchState.ballX, 40) << "no serve after the seventh point";
  EXPECT_EQ(screen.graphicsMode, c.expected != Transfer::ExitProgram);
  // The chip was silenced before the question: all key-on registers written 0.
  int keyOffs = 0;
  for (const FmRegisterWrite& write : ReplayFmWrites()) {
    keyOffs += (write.reg >= 0xB0 && write.reg <= 0xB8 && write.value == 0) ? 1 : 0;
  }
  EXPECT_GE(keyOffs, 9);
}

INSTANTIATE_TEST_SUITE_P(
    Serve, MatchEndTest,
    ::testing::Values(EndCase{"LeftWinsCapitalN", 7, 3, "N", Transfer::ExitProgram},
                      EndCase{"RightWinsSmallN", 2, 7, "n", Transfer::ExitProgram},
                      EndCase{"SmallY", 7, 0, "y", Transfer::EnterMainMenu},
                      EndCase{"Enter", 0, 7, enterKey, Transfer::EnterMainMenu},
                      EndCase{"Escape", 7, 6, escapeKey, Transfer::EnterMainMenu},
                      EndCase{"Arrow", 7, 6, downArrowKey, Transfer::EnterMainMenu},
                      EndCase{"OtherLetter", 7, 6, "m", Transfer::EnterMainMenu}),
    [](const auto& info) { return std::string(info.param.name); });

// Only "L" has a glyph (a solid block), and no fixed text of the match end contains one, so
// ink at the start of the champion line shows whose name was written there.
TEST_F(MatchTest, ChampionLineNamesTheWinnerAsTyped) {
  struct Case {
    const char* name;
    int16_t leftScore, rightScore;
    const char *leftName, *rightName;
    bool inkBeforeTheSpace;
  };
  const Case cases[] = {
      {"left wins", 7, 3, "L", "R", true},
      {"right wins", 2, 7, "L", "R", false},
      {"right wins, names swapped", 2, 7, "R", "L", true},
      {"empty name: the line starts with the space", 7, 0, "", "L", false},
  };
  for (const Case& c : cases) {
    glyphFont.fill(0);
    for (int i = 0; i < 81; ++i) glyphFont[static_cast<size_t>(GlyphBlockStart('L') + i)] = 1;
    ResetMatch();
    matchState.leftScore = c.leftScore;
    matchState.rightScore = c.rightScore;
    matchState.leftName = c.leftName;
    matchState.rightName = c.rightName;
    matchState.leftLabel = "L         :";  // the scoreboard's default never reaches this line
    matchState.rightLabel = "L         :";
    QueueKeys({"y"});
    ASSERT_EQ(Serve(), Transfer::EnterMainMenu) << c.name;
    // The first glyph of "name is the Pong Champion!" at (2, 50), x step 1, y step 3, with
    // its shading one pixel left and above.
    const int blank = CountPixels(0, 49, 11, 78, 0);
    EXPECT_EQ(blank < 12 * 30, c.inkBeforeTheSpace) << c.name;
    if (c.inkBeforeTheSpace) {
      EXPECT_EQ(ReadPixel(2, 50), 63) << c.name;  // style 3 in the blue ramp, 2 more a row
      EXPECT_EQ(ReadPixel(2, 77), 63 + 2 * 27) << c.name;
    }
    EXPECT_EQ(CountPixels(0, 0, 319, 199, 0) + (12 * 30 - blank), screenBytes)
        << c.name << ": ink elsewhere than the champion's name";
  }
}

TEST_F(MatchTest, SixPointsPlayOn) {
  ResetMatch();
  matchState.leftScore = 6;
  matchState.rightScore = 6;
  QueueKeys({"n"});
  EXPECT_EQ(Serve(), Transfer::Continue);
  EXPECT_EQ(matchState.ballX, 152);
}

}  // namespace
