// The key tables of both control modes and the computer opponent's decision.
#include "match/controls.h"

#include "machine/clock.h"
#include "machine/keyboard.h"
#include "support/match_fixture.h"

namespace {

constexpr int16_t unset = 0;  // no motion code: shows whether a reader wrote one

// One key press and the state expected after a single poll. A side expected to stay unset is one
// the reader must not touch.
struct KeyCase {
  const char* name;
  std::string key;  // "" for no key
  int16_t leftAfter, rightAfter;
  bool abandoned;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name << ": key " << testing::PrintToString(c.key) << ", left " << MotionName(c.leftAfter)
      << ", right " << MotionName(c.rightAfter) << (c.abandoned ? ", match abandoned" : "");
}

// Carries the fixture's machine and match state into each case, so the cases do not depend on
// their order.
class TwoPlayerKeyTest : public MatchTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TwoPlayerKeyTest, KeySetsOneMotion) {
  const KeyCase& c = GetParam();
  // Both motions start at a value that is no motion code; otherwise a reader that wrote nothing
  // could not be told from one that wrote the old motion again.
  matchState.leftMotion = unset;
  matchState.rightMotion = unset;
  // An empty string must not be queued as a key: the NoKey case is about polling an empty
  // keyboard.
  if (!c.key.empty()) QueueKeys({c.key});
  const ControlResult result = PollTwoPlayerControls();
  EXPECT_EQ(result == ControlResult::MatchAbandoned, c.abandoned);
  EXPECT_EQ(matchState.leftMotion, c.leftAfter);
  EXPECT_EQ(matchState.rightMotion, c.rightAfter);
  // A key without a meaning is taken from the queue too. Left there, it would be read again by the
  // next poll.
  EXPECT_EQ(ReplayPendingKeys(), 0u);
}

// The letters drive the left paddle in either case, the arrows and Enter the right one. The
// extended key is built from a one-character string because a literal starting with a zero byte
// would convert to an empty string.
INSTANTIATE_TEST_SUITE_P(
    Controls, TwoPlayerKeyTest,
    ::testing::Values(
        KeyCase{"W", "W", Up, unset, false}, KeyCase{"SmallW", "w", Up, unset, false},
        KeyCase{"X", "X", Down, unset, false}, KeyCase{"SmallX", "x", Down, unset, false},
        KeyCase{"S", "S", Stop, unset, false}, KeyCase{"SmallS", "s", Stop, unset, false},
        KeyCase{"UpArrow", upArrowKey, unset, Up, false},
        KeyCase{"DownArrow", downArrowKey, unset, Down, false},
        KeyCase{"Enter", enterKey, unset, Stop, false},
        KeyCase{"Escape", escapeKey, unset, unset, true},
        KeyCase{"PlainH", "h", unset, unset, false}, KeyCase{"PlainP", "P", unset, unset, false},
        KeyCase{"OtherExtended", std::string(1, '\0') + "K", unset, unset, false},
        KeyCase{"NoKey", "", unset, unset, false}),
    [](const auto& info) { return std::string(info.param.name); });

class OnePlayerKeyTest : public MatchTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(OnePlayerKeyTest, ArrowsAndEnterDriveTheLeftPaddle) {
  const KeyCase& c = GetParam();
  matchState.leftMotion = unset;
  matchState.rightMotion = unset;
  // The computer compares 89 + 23 = 112 with the ball's row less 10 or 50. Here that is 10 or -30,
  // both above 112, so it moves up whatever the random draw gives.
  matchState.rightPaddleY = 89;
  matchState.ballY = 20;  // far above the computer's aim: it moves up
  if (!c.key.empty()) QueueKeys({c.key});
  const ControlResult result = PollOnePlayerControls();
  EXPECT_EQ(result == ControlResult::MatchAbandoned, c.abandoned);
  EXPECT_EQ(matchState.leftMotion, c.leftAfter);
  // Only Escape expects unset here: the poll returns before the computer decides. In the other
  // cases, with or without a key, the right paddle gets a motion.
  EXPECT_EQ(matchState.rightMotion, c.rightAfter);
}

INSTANTIATE_TEST_SUITE_P(Controls, OnePlayerKeyTest,
                         ::testing::Values(KeyCase{"UpArrow", upArrowKey, Up, Up, false},
                                           KeyCase{"DownArrow", downArrowKey, Down, Up, false},
                                           KeyCase{"Enter", enterKey, Stop, Up, false},
                                           KeyCase{"W", "w", unset, Up, false},
                                           KeyCase{"X", "X", unset, Up, false},
                                           KeyCase{"S", "s", unset, Up, false},
                                           KeyCase{"PlainH", "H", unset, Up, false},
                                           KeyCase{"NoKey", "", unset, Up, false},
                                           KeyCase{"Escape", escapeKey, unset, unset, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchTest, OnePlayerFramesDrawOneRandomNumberEachAndEscapeNone) {
  SeedRandom(777.25f);
  // The reference sequence is drawn first, then the same seed is set again so that the polls
  // consume the same numbers.
  float expected[4];
  for (float& r : expected) r = RandomUnit();
  SeedRandom(777.25f);
  QueueKeys({upArrowKey, escapeKey});
  PollOnePlayerControls();  // the arrow
  PollOnePlayerControls();  // Escape: the computer does not decide
  PollOnePlayerControls();  // no key
  // The arrow frame and the empty frame use the first two numbers, so the third comes next. Had
  // Escape drawn one as well, this would be expected[3].
  EXPECT_EQ(RandomUnit(), expected[2]);
}

// The first number after seeding must still be waiting after the poll, which shows that no
// computer decision was made.
TEST_F(MatchTest, TwoPlayerFramesDrawNoRandomNumber) {
  SeedRandom(99.0f);
  const float first = RandomUnit();
  SeedRandom(99.0f);
  PollTwoPlayerControls();
  EXPECT_EQ(RandomUnit(), first);
}

// The range governs how often the computer aims wide; the ball's row is then the only thing that
// varies within each group of cases.
struct AimCase {
  const char* name;
  int16_t computerRange;
  int16_t ballY;
  int16_t motion;
};

void PrintTo(const AimCase& c, std::ostream* os) {
  *os << c.name << ": range " << c.computerRange << ", ball y " << c.ballY << ", "
      << MotionName(c.motion);
}

class ComputerAimTest : public MatchTest, public ::testing::WithParamInterface<AimCase> {};

// The paddle at row 89 aims at row 112: the ball's row less 10, or less 50 on a wide aim.
// A range of 1 makes every aim wide; the seed below gives a first draw that is not.
TEST_P(ComputerAimTest, TracksTheBallAndStopsWhenLevel) {
  const AimCase& c = GetParam();
  const float seed = 4321.0f;
  SeedRandom(seed);
  // At range 32766 a scaled draw below 1 would make the aim wide, so the narrow cases hold only
  // while this seed starts higher. The check tells a changed generator from a broken decision.
  ASSERT_GE(RandomUnit() * 32766.0, 1.0) << "this seed would aim wide";
  // The check above used up the first number; seeding again hands the same one to
  // ChooseComputerMotion.
  SeedRandom(seed);
  gameSettings.computerRange = c.computerRange;
  matchState.rightPaddleY = 89;
  matchState.ballY = c.ballY;
  matchState.rightMotion = unset;
  ChooseComputerMotion();
  EXPECT_EQ(matchState.rightMotion, c.motion);
}

// The level rows are 122 - 10 = 112 and 162 - 50 = 112, and one row either way must already move
// the paddle. In the last case 122 - 50 = 72 lies above 112, so the paddle goes up where a narrow
// aim would stop.
INSTANTIATE_TEST_SUITE_P(Controls, ComputerAimTest,
                         ::testing::Values(AimCase{"NarrowLevel", 32766, 122, Stop},
                                           AimCase{"NarrowBelow", 32766, 123, Down},
                                           AimCase{"NarrowAbove", 32766, 121, Up},
                                           AimCase{"WideLevel", 1, 162, Stop},
                                           AimCase{"WideBelow", 1, 163, Down},
                                           AimCase{"WideAbove", 1, 161, Up},
                                           AimCase{"WideTurnsANarrowStopUp", 1, 122, Up}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchTest, WideAimComesOnceInComputerRangeFrames) {
  SeedRandom(2024.0f);
  gameSettings.computerRange = 46;
  matchState.rightPaddleY = 89;
  matchState.ballY = 122;  // level on a narrow aim, so only a wide aim moves the paddle
  const int frames = 46 * 1000;
  int wide = 0;
  for (int i = 0; i < frames; ++i) {
    ChooseComputerMotion();
    // Neither paddle nor ball moves between calls, so every Up in this count is one wide aim.
    wide += matchState.rightMotion == Up ? 1 : 0;
  }
  // At one in 46, 46000 frames should give about 1000. The spread of such a count is near 31, so
  // 120 leaves nearly four times that.
  EXPECT_NEAR(wide, 1000, 120);
}

}  // namespace
