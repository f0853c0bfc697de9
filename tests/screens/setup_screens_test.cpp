// The controls question and pages, the difficulty and speed screens and the reading page.
#include "screens/setup_screens.h"

#include <algorithm>

#include "machine/keyboard.h"
#include "support/match_fixture.h"

namespace {

// Counts zero writes to registers B0 to B8, one register for each of nine channels. A rewind is
// recognised by at least nine of them, so two rewinds need at least 18.
int CountKeyOffs() {
  int keyOffs = 0;
  for (const FmRegisterWrite& write : ReplayFmWrites()) {
    keyOffs += (write.reg >= 0xB0 && write.reg <= 0xB8 && write.value == 0) ? 1 : 0;
  }
  return keyOffs;
}

struct QuestionCase {
  const char* name;
  std::string answer;
  bool shown;
};

void PrintTo(const QuestionCase& c, std::ostream* os) {
  *os << c.name << ": answer " << testing::PrintToString(c.answer)
      << (c.shown ? ", the controls shown" : ", not shown");
}

class ControlsQuestionTest : public MatchTest,
                             public ::testing::WithParamInterface<QuestionCase> {};

// A shown page takes one more key to close; a skipped one leaves that key queued.
TEST_P(ControlsQuestionTest, OnlyYesShowsThePageAndTheSongIsRewoundEitherWay) {
  const QuestionCase& c = GetParam();
  LoadBlockFont();
  LoadColourRamps();
  gameSettings.mode = 2;
  // The second key tells the two paths apart: after "y" the page uses it up and 0 keys remain,
  // after "N" it is never read and 1 remains.
  QueueKeys({c.answer, "z"});
  ReplayClearFmWrites();
  AskShowControls();
  EXPECT_EQ(ReplayPendingKeys(), c.shown ? 0u : 1u);
  EXPECT_GE(CountKeyOffs(), 9);
  EXPECT_EQ(CountPixels(0, 0, 319, 199, 0), screenBytes) << "left with a clear screen";
}

// Only the two forms of y count as yes; Enter and Escape are answers too, and both mean no.
INSTANTIATE_TEST_SUITE_P(Screens, ControlsQuestionTest,
                         ::testing::Values(QuestionCase{"SmallY", "y", true},
                                           QuestionCase{"CapitalY", "Y", true},
                                           QuestionCase{"N", "N", false},
                                           QuestionCase{"Enter", enterKey, false},
                                           QuestionCase{"Escape", escapeKey, false},
                                           QuestionCase{"Arrow", upArrowKey, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The one-player page ends at row 80; the two-player page goes on to the second player's
// keys at rows 150 to 188.
TEST_F(MatchTest, ControlsPageFollowsTheMode) {
  LoadBlockFont();
  LoadColourRamps();
  // Mode 1 goes first, so the lower rows it must leave empty cannot hold ink left over from the
  // two-player page.
  for (int16_t mode : {1, 2}) {
    gameSettings.mode = mode;
    QueueKeys({" "});
    if (mode == 1)
      ShowOnePlayerControls();
    else
      ShowTwoPlayerControls();
    // Ink is every pixel that is not colour 0: rows 140 to 189 are 50 rows of 320, less the black
    // ones. It is read after the page has returned, so the page must leave its text on the screen.
    const int lowerInk = 320 * 50 - CountPixels(0, 140, 319, 189, 0);
    const int upperInk = 320 * 30 - CountPixels(0, 50, 319, 79, 0);
    EXPECT_EQ(lowerInk > 0, mode == 2) << "mode " << mode;
    EXPECT_GT(upperInk, 0) << "mode " << mode;
  }
}

struct DifficultyCase {
  const char* name;
  std::vector<std::string> keys;
  int16_t computerRange;
};

void PrintTo(const DifficultyCase& c, std::ostream* os) {
  *os << c.name << ": keys " << testing::PrintToString(c.keys) << ", range " << c.computerRange;
}

class DifficultyTest : public MatchTest, public ::testing::WithParamInterface<DifficultyCase> {};

// Checks the level twice, by the stored range and by the palette entry left bright, so that what
// the player sees and what the game uses cannot drift apart.
TEST_P(DifficultyTest, ArrowsWrapAndEnterOrEscapeTakesTheLevel) {
  const DifficultyCase& c = GetParam();
  gameSettings.computerRange = 130;  // a level chosen on an earlier visit counts for nothing
  QueueKeys(c.keys);
  DifficultyScreen();
  EXPECT_EQ(ReplayPendingKeys(), 0u);
  EXPECT_EQ(gameSettings.computerRange, c.computerRange);
  int highlighted = 0;
  for (int entry = 190; entry <= 194; ++entry) {
    const auto& colour = screen.palette[static_cast<size_t>(entry)];
    // The highlight is made by palette alone: the chosen entry is (50, 50, 0) and the others are
    // (13, 13, 0).
    const bool bright = colour[0] == 50 && colour[1] == 50 && colour[2] == 0;
    const bool dim = colour[0] == 13 && colour[1] == 13 && colour[2] == 0;
    EXPECT_TRUE(bright || dim) << "entry " << entry;
    if (bright) highlighted = entry;
  }
  // The ranges in menu order, starting at entry 190. One down arrow brightens entry 191, which is
  // index 1 and so 75.
  const int16_t ranges[] = {46, 75, 130, 32766};
  EXPECT_EQ(ranges[highlighted - 190], c.computerRange);
}

// With four levels, one up from the first lands on 32766 and four downs come back to 46. Enter and
// Escape both accept the level shown.
INSTANTIATE_TEST_SUITE_P(
    Screens, DifficultyTest,
    ::testing::Values(
        DifficultyCase{"EnterAtOnce", {enterKey}, 46},
        DifficultyCase{"EscapeAtOnce", {escapeKey}, 46},
        DifficultyCase{"DownOnce", {downArrowKey, enterKey}, 75},
        DifficultyCase{"DownTwiceThenEscape", {downArrowKey, downArrowKey, escapeKey}, 130},
        DifficultyCase{"UpWrapsToTheTop", {upArrowKey, enterKey}, 32766},
        DifficultyCase{"DownWrapsToTheBottom",
                       {downArrowKey, downArrowKey, downArrowKey, downArrowKey, enterKey},
                       46},
        DifficultyCase{"OtherKeysChangeNothing", {downArrowKey, "P", "x", " ", enterKey}, 75}),
    [](const auto& info) { return std::string(info.param.name); });

struct SpeedCase {
  const char* name;
  std::vector<std::string> keys;
  float speed;
};

void PrintTo(const SpeedCase& c, std::ostream* os) {
  *os << c.name << ": keys " << testing::PrintToString(c.keys) << ", speed " << c.speed;
}

class SpeedTest : public MatchTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedTest, PlusAndMinusStepWithinTheLimits) {
  const SpeedCase& c = GetParam();
  // The cases count from here in steps of 1: two minuses reach 0 and three pluses reach 5, and one
  // more key either way changes nothing.
  gameSettings.gameSpeed = 2.0f;
  QueueKeys(c.keys);
  ReplayClearFmWrites();
  SpeedScreen();
  EXPECT_EQ(ReplayPendingKeys(), 0u);
  // Exact comparison is fine for these floats, as small whole numbers are held without rounding.
  EXPECT_EQ(gameSettings.gameSpeed, c.speed);
  EXPECT_GE(CountKeyOffs(), 18) << "rewound on the way in and on the way out";
  EXPECT_EQ(CountPixels(0, 0, 319, 199, 0), screenBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, SpeedTest,
    ::testing::Values(SpeedCase{"MinusToZero", {"-", "-", enterKey}, 0.0f},
                      SpeedCase{"MinusStopsAtZero", {"-", "-", "-", enterKey}, 0.0f},
                      SpeedCase{"PlusToFive", {"+", "+", "+", escapeKey}, 5.0f},
                      SpeedCase{"PlusStopsAtFive", {"+", "+", "+", "+", enterKey}, 5.0f},
                      SpeedCase{"EscapeKeepsTheSpeed", {"+", "x", escapeKey}, 3.0f},
                      SpeedCase{"LeaveAtOnce", {enterKey}, 2.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Looks at the screen once enough frames have run, then lets the screen close.
struct BoxCheck {
  // Zero means that no look has been taken yet.
  int frames = 0;
  bool outlineWhole = false;
  int ballX = -1, ballY = -1;  // the sprite's corner, found from the ball's own pixels
};
// Shared with the test through a global, because the check is passed as a plain function and has
// no other way to return what it saw.
BoxCheck boxCheck;

void CheckTheBoxThenLeave() {
  // Keeps the first look if the function is called again, and queues Enter only once.
  if (boxCheck.frames != 0) return;
  boxCheck.frames = ReplayFramesOffered();
  // The sides are counted inclusively: columns 2 to 317 make 316 pixels and rows 80 to 199 make
  // 120, so a single gap fails the check.
  boxCheck.outlineWhole =
      CountPixels(2, 80, 317, 80, 255) == 316 && CountPixels(2, 199, 317, 199, 255) == 316 &&
      CountPixels(2, 80, 2, 199, 255) == 120 && CountPixels(317, 80, 317, 199, 255) == 120;
  // Starting past the screen's edges lets the first ball pixel win both minimums. If none is
  // found, ballX ends outside the track and the test fails.
  int left = screenWidth, top = screenHeight;
  for (int y = 81; y < 199; ++y) {
    for (int x = 3; x < 317; ++x) {
      const int colour = ReadPixel(x, y);
      // Colours 200 to 207 are taken as the ball's. The search stays inside the outline.
      if (colour < 200 || colour > 207) continue;
      left = std::min(left, x);
      top = std::min(top, y);
    }
  }
  // The sprite's outermost coloured pixels lie one column and two rows in from its corner, so
  // those margins are taken off.
  boxCheck.ballX = left - 1;
  boxCheck.ballY = top - 2;
  // This key is what lets SpeedScreen return to the test.
  ReplayQueueKey(enterKey);
}

// Where a corner starting at start and moving +1 is after some moves, turning at low and high.
int Bounced(int start, int low, int high, int moves) {
  // The path repeats every 2 * span moves, and the second half is folded back. From 155 between 3
  // and 300, 200 moves give phase 352, past the span of 297, so 594 - 352 = 242 and the corner is
  // at 245.
  const int span = high - low;
  const int phase = (start - low + moves) % (2 * span);
  return low + (phase <= span ? phase : 2 * span - phase);
}

TEST(SpeedDemonstration, BallBouncesInsideTheOutline) {
  ReplayOptions options;
  options.maxVirtualNs = 50'000'000;
  ReplayBeginProgram(CheckTheBoxThenLeave, options);
  // The graphics mode and the sprites must be ready before SpeedScreen draws, since this test has
  // no fixture to set them up.
  SetGraphicsMode();
  BuildSprites();
  pacerState.calibrationCount = 540;  // 10 wait iterations per unit of speed
  pacerState.tickSnapshot = 256.0f;
  gameSettings.gameSpeed = 1.0f;
  SpeedScreen();
  // Past one full sweep each way on both axes (under 600 frames from the start).
  ASSERT_GE(boxCheck.frames, 600);
  EXPECT_TRUE(boxCheck.outlineWhole);
  // The frame count seen by the host is close to, not exactly, the number of moves made.
  bool onTrack = false;
  for (int moves = boxCheck.frames - 5; moves <= boxCheck.frames + 5; ++moves) {
    // Both axes must fit the same move count; a match on x at one count and on y at another does
    // not pass. After 600 moves the corner would be at 161, 134.
    onTrack = onTrack || (Bounced(155, 3, 300, moves) == boxCheck.ballX &&
                          Bounced(140, 81, 182, moves) == boxCheck.ballY);
  }
  EXPECT_TRUE(onTrack) << "ball at " << boxCheck.ballX << ", " << boxCheck.ballY << " after "
                       << boxCheck.frames << " frames";
}

// An arrow is used to show that even a key with a meaning on other screens just closes the page
// and is not left for the next one.
TEST_F(MatchTest, ReadingPageClosesOnAnyKeyAndSwallowsIt) {
  QueueKeys({downArrowKey});
  ReadingScreen();
  EXPECT_EQ(ReplayPendingKeys(), 0u);
}

}  // namespace
