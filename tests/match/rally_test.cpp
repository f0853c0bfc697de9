// One rally frame: the pixel probes and bounce tables, points and serves, paddle limits,
// Escape, the redraw order and the frame counter with the centre-line pulse.
#include "match/rally.h"

#include "machine/keyboard.h"
#include "match/serve.h"
#include "support/match_fixture.h"

namespace {

// Draws the picture the previous frame would have left: the ball one step back, then the
// paddles over it, and sets the ball so that this frame's step lands on (ballX, ballY).
void SetUpFrame(int ballX, int ballY, int16_t direction, int leftPaddleY, int rightPaddleY) {
  MatchState& m = matchState;
  // The reset comes first, since it would undo the values set below. It leaves the frame count as
  // it was, which the wrap test depends on.
  ResetMatch();
  m.ballDirection = direction;
  const bool left = direction == UpLeft || direction == DownLeft;
  const bool up = direction == UpLeft || direction == UpRight;
  // The frame moves the ball before it probes, so the start is one step back: to land on (9, 52)
  // going UpLeft the ball starts at (10, 53).
  m.ballX = static_cast<int16_t>(ballX + (left ? 1 : -1));
  m.ballY = static_cast<int16_t>(ballY + (up ? 1 : -1));
  m.leftPaddleY = static_cast<int16_t>(leftPaddleY);
  m.rightPaddleY = static_cast<int16_t>(rightPaddleY);
  m.leftMotion = Stop;
  m.rightMotion = Stop;
  // The bounce test reads colours from the screen, so the picture must match the positions just
  // set; a paddle that was not drawn could not be hit. The paddles go last, in the frame's own
  // order.
  ClearScreen();
  PutSprite(ballSprite, m.ballX, m.ballY);
  PutSprite(leftPaddleSprite, m.leftPaddleX, m.leftPaddleY);
  PutSprite(rightPaddleSprite, m.rightPaddleX, m.rightPaddleY);
}

// A ball position here is where the ball lands in the tested frame, not where it starts. For a
// miss directionAfter is unused and left at 0.
struct ProbeCase {
  const char* name;
  int ballX, ballY;
  int16_t direction;
  int leftPaddleY, rightPaddleY;
  bool hit;
  int16_t directionAfter;  // when hit
};

void PrintTo(const ProbeCase& c, std::ostream* os) {
  *os << c.name << ": ball at " << c.ballX << ", " << c.ballY << " going "
      << DirectionName(c.direction) << ", paddles at " << c.leftPaddleY << " and " << c.rightPaddleY
      << (c.hit ? std::string(", bounces ") + DirectionName(c.directionAfter) : ", a point");
}

// Each side is tried on the first and last ball row that hits and on the row just beyond each of
// them.
class ProbeTest : public MatchTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ProbeTest, PaddleBodyBouncesAndBorderRowScores) {
  const ProbeCase& c = GetParam();
  SetUpFrame(c.ballX, c.ballY, c.direction, c.leftPaddleY, c.rightPaddleY);
  QueueKeys({"r"});  // ends the "Ready?" of a serve, or is read as a key that does nothing
  // A point that does not end the match serves again inside the same frame, so both outcomes
  // return Continue.
  ASSERT_EQ(RallyFrame(), Transfer::Continue);
  const MatchState& m = matchState;
  if (c.hit) {
    EXPECT_EQ(m.ballDirection, c.directionAfter);
    EXPECT_EQ(m.leftScore + m.rightScore, 0);
    // A bounce changes only the direction; the ball stays where it landed until the next frame.
    EXPECT_EQ(m.ballX, c.ballX);
  } else {
    // The left cases land on column 9 and the right ones on 293. A miss gives the point to the
    // other side.
    const bool leftSide = c.ballX <= 9;
    EXPECT_EQ(m.rightScore, leftSide ? 1 : 0);
    EXPECT_EQ(m.leftScore, leftSide ? 0 : 1);
    // The ball is back at its serving place, which shows that the serve ran within this frame.
    EXPECT_EQ(m.ballX, 152);
    EXPECT_EQ(m.ballY, 100);
  }
}

// Left probe (ballX + 1, ballY + 9) meets the body on ballY in [paddle - 8, paddle + 32];
// right probe (ballX + 16, ballY + 7) on ballY in [paddle - 6, paddle + 34].
INSTANTIATE_TEST_SUITE_P(
    Rally, ProbeTest,
    ::testing::Values(ProbeCase{"LeftTopBodyRow", 9, 52, UpLeft, 60, 89, true, UpRight},
                      ProbeCase{"LeftBottomBodyRow", 9, 92, DownLeft, 60, 89, true, DownRight},
                      ProbeCase{"LeftBorderRowAbove", 9, 51, UpLeft, 60, 89, false, 0},
                      ProbeCase{"LeftBorderRowBelow", 9, 93, DownLeft, 60, 89, false, 0},
                      ProbeCase{"RightTopBodyRow", 293, 83, UpRight, 89, 89, true, UpLeft},
                      ProbeCase{"RightBottomBodyRow", 293, 123, DownRight, 89, 89, true, DownLeft},
                      ProbeCase{"RightBorderRowAbove", 293, 82, DownRight, 89, 89, false, 0},
                      ProbeCase{"RightBorderRowBelow", 293, 124, UpRight, 89, 89, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchTest, CornerGetsSideAndWallBounceInOneFrame) {
  // The left paddle at 11 is hit by ball rows 3 to 43, so row 11 is both a hit and the top limit.
  // The side turns UpLeft into UpRight, then the wall makes it DownRight.
  SetUpFrame(9, 11, UpLeft, 11, 89);
  ASSERT_EQ(RallyFrame(), Transfer::Continue);
  EXPECT_EQ(matchState.ballDirection, DownRight);
  ASSERT_EQ(RallyFrame(), Transfer::Continue);
  // One step down and right from (9, 11). A ball still turned the wrong way on either axis would
  // end elsewhere.
  EXPECT_EQ(matchState.ballX, 10);
  EXPECT_EQ(matchState.ballY, 12);
}

// The column is the same for all cases, so only the row and the direction matter.
struct WallCase {
  int ballY;
  int16_t direction, directionAfter;
};

void PrintTo(const WallCase& c, std::ostream* os) {
  *os << "ball y " << c.ballY << " going " << DirectionName(c.direction) << ", then "
      << DirectionName(c.directionAfter);
}

class WallTest : public MatchTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(WallTest, TopAndBottomLimitsTurnTheBall) {
  const WallCase& c = GetParam();
  // Column 150 is far from both paddles, so no side bounce or point can interfere.
  SetUpFrame(150, c.ballY, c.direction, 89, 89);
  ASSERT_EQ(RallyFrame(), Transfer::Continue);
  EXPECT_EQ(matchState.ballDirection, c.directionAfter);
}

// Rows 11 and 182 turn the ball; 12 and 181, one row short of them, must not.
INSTANTIATE_TEST_SUITE_P(
    Rally, WallTest,
    ::testing::Values(WallCase{11, UpLeft, DownLeft}, WallCase{11, UpRight, DownRight},
                      WallCase{182, DownLeft, UpLeft}, WallCase{182, DownRight, UpRight},
                      WallCase{12, UpLeft, UpLeft}, WallCase{181, DownRight, DownRight}),
    [](const ::testing::TestParamInfo<WallCase>& info) {
      // The row alone would repeat among the cases, and test names have to be unique, so the
      // direction is added.
      return "Y" + std::to_string(info.param.ballY) + DirectionName(info.param.direction);
    });

// Both paddles get the same start and motion, so one expected row serves for left and right.
struct PaddleCase {
  int16_t motion;
  int startY, frames, expectedY;
};

void PrintTo(const PaddleCase& c, std::ostream* os) {
  *os << MotionName(c.motion) << " from y " << c.startY << " for " << c.frames << " frames, to "
      << c.expectedY;
}

class PaddleLimitTest : public MatchTest, public ::testing::WithParamInterface<PaddleCase> {};

TEST_P(PaddleLimitTest, PaddlesStepOneRowAndStopAtTheirLimits) {
  const PaddleCase& c = GetParam();
  // The ball starts at (149, 101) and after the longest case, five frames, is at (154, 96). It
  // meets no wall or paddle, so no serve can put the paddles back.
  SetUpFrame(150, 100, UpRight, c.startY, c.startY);
  matchState.leftMotion = c.motion;
  matchState.rightMotion = c.motion;
  // From 13 going up the paddle reaches 12 and then 11, and is held there for the other three
  // frames. Going down it stops at 156.
  for (int frame = 0; frame < c.frames; ++frame) ASSERT_EQ(RallyFrame(), Transfer::Continue);
  EXPECT_EQ(matchState.leftPaddleY, c.expectedY);
  EXPECT_EQ(matchState.rightPaddleY, c.expectedY);
}

INSTANTIATE_TEST_SUITE_P(Rally, PaddleLimitTest,
                         ::testing::Values(PaddleCase{Up, 100, 3, 97}, PaddleCase{Up, 13, 5, 11},
                                           PaddleCase{Down, 100, 3, 103},
                                           PaddleCase{Down, 154, 5, 156},
                                           PaddleCase{Stop, 100, 3, 100}),
                         [](const ::testing::TestParamInfo<PaddleCase>& info) {
                           // The motion and the starting row together keep the names distinct.
                           return MotionName(info.param.motion) + std::string("From") +
                                  std::to_string(info.param.startY);
                         });

TEST_F(MatchTest, EscapeLeavesAtOnceInBothModes) {
  for (int16_t mode : {1, 2}) {
    gameSettings.mode = mode;
    SetUpFrame(150, 100, UpRight, 100, 100);
    // A paddle in motion would step to 99 in a normal frame, so a row of 100 afterwards proves
    // that Escape is handled before the paddles move.
    matchState.leftMotion = Up;
    matchState.frameCount = 7;
    // Copied after SetUpFrame has drawn its picture and before the key is read, so any redraw in
    // the frame shows as a difference.
    const auto before = screen.pixels;
    QueueKeys({escapeKey});
    EXPECT_EQ(RallyFrame(), Transfer::EnterMainMenu) << "mode " << mode;
    EXPECT_EQ(matchState.leftPaddleY, 100);
    EXPECT_EQ(matchState.frameCount, 7);
    EXPECT_EQ(matchState.leftScore + matchState.rightScore, 0);
    EXPECT_TRUE(before == screen.pixels) << "nothing redrawn";
  }
}

TEST_F(MatchTest, RedrawPutsLineThenBallThenPaddles) {
  // The ball over the centre line, and a step later touching the left paddle.
  SetUpFrame(152, 100, UpRight, 89, 89);
  // The ball lands on (152, 100), so column 160 is inside its sprite and row 100 is the sprite's
  // top row, whose 0 is copied like any other colour.
  ASSERT_EQ(RallyFrame(), Transfer::Continue);
  EXPECT_EQ(ReadPixel(160, 100), 0) << "the ball's border hides the line";
  EXPECT_EQ(ReadPixel(160, 100 + 17), 254);
  // SetUpFrame cleared the screen without drawing the line, so colour 254 here comes from this
  // frame's redraw.
  EXPECT_EQ(ReadPixel(160, 99), 254);

  // The paddle at 89 is hit by ball rows 81 to 121, so row 100 bounces and no serve replaces the
  // picture before it is read.
  SetUpFrame(9, 100, UpLeft, 89, 89);
  ASSERT_EQ(RallyFrame(), Transfer::Continue);
  EXPECT_EQ(ReadPixel(10, 100 + 8), 10) << "the paddle is drawn over the ball";
}

TEST_F(MatchTest, PointForTheSeventhTimeEndsTheMatch) {
  struct Case {
    const char* answer;
    Transfer expected;
  };
  for (const Case& c : {Case{"n", Transfer::ExitProgram}, Case{"y", Transfer::EnterMainMenu}}) {
    // The previous answer may have left graphics mode; if it did not, this call changes nothing.
    SetGraphicsMode();
    // The right paddle at 20 is hit only by ball rows 14 to 54, so the ball at 100 gets past it
    // and the left side scores.
    SetUpFrame(293, 100, UpRight, 89, 20);
    // Set after SetUpFrame, because that function resets the match.
    matchState.leftScore = 6;
    QueueKeys({c.answer});
    EXPECT_EQ(RallyFrame(), c.expected) << c.answer;
    EXPECT_EQ(matchState.leftScore, 7);
    // The one queued key answers the closing question. No further key is asked for, since the
    // match ends without another serve.
    EXPECT_EQ(ReplayPendingKeys(), 0u);
  }
}

TEST_F(MatchTest, TheReadyKeyDoesNotMoveAPaddle) {
  // The left paddle at 20 is hit by ball rows 12 to 52, so row 150 is a miss.
  SetUpFrame(9, 150, DownLeft, 20, 89);  // a miss on the left
  QueueKeys({upArrowKey});
  gameSettings.mode = 1;
  ASSERT_EQ(RallyFrame(), Transfer::Continue);
  EXPECT_EQ(matchState.rightScore, 1);
  // The arrow was used up by the serve's wait. Read as a control in this mode, it would have set
  // the left motion to Up.
  EXPECT_EQ(matchState.leftMotion, Stop);
  // The serve moved the paddle from 20 to its starting row, and it has not stepped since.
  EXPECT_EQ(matchState.leftPaddleY, 89);
}

TEST_F(MatchTest, FrameCountWrapsAndThePulseKeepsItsBeat) {
  struct Step {
    int16_t countAfter;
    bool pulsed;
  };
  // Set before SetUpFrame, whose reset does not touch the count, so the run starts two frames
  // short of 15000.
  matchState.frameCount = 14998;
  SetUpFrame(150, 100, UpRight, 89, 89);
  // After 15000 the count goes to 1, never showing 0. A pulse falls on each frame that ends on an
  // odd count, and since 15000 is even the alternation carries on across the wrap.
  const Step steps[] = {{14999, true}, {15000, false}, {1, true}, {2, false}, {3, true}};
  for (const Step& step : steps) {
    // Read before each frame, because a pulse is recognised by the level changing and not by any
    // particular level.
    const int16_t levelBefore = gameSettings.pulseLevel;
    ASSERT_EQ(RallyFrame(), Transfer::Continue);
    EXPECT_EQ(matchState.frameCount, step.countAfter);
    EXPECT_EQ(gameSettings.pulseLevel != levelBefore, step.pulsed) << step.countAfter;
  }
}

TEST_F(MatchTest, FirstFrameOfTheRunPulses) {
  SetUpFrame(150, 100, UpRight, 89, 89);
  // The count must be 0 here: the first frame then ends on 1, an odd count, and so it pulses.
  ASSERT_EQ(matchState.frameCount, 0);
  ASSERT_EQ(RallyFrame(), Transfer::Continue);
  EXPECT_EQ(matchState.frameCount, 1);
  EXPECT_EQ(gameSettings.pulseLevel, 1);
  EXPECT_EQ(screen.palette[254][2], 0);
}

}  // namespace
