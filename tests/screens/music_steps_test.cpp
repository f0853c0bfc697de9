// Which loops step the song: the serve's "Ready?" wait, the speed screen and the rally play
// on; the name, controls, difficulty, reading and match-end screens leave it standing still.
#include <functional>

#include "machine/keyboard.h"
#include "match/rally.h"
#include "match/serve.h"
#include "music/sequencer.h"
#include "music/song.h"
#include "screens/setup_screens.h"
#include "support/match_fixture.h"

namespace {

// Key-on writes: register B0..B8 with the key-on bit set.
int CountKeyOns() {
  int keyOns = 0;
  for (const FmRegisterWrite& write : ReplayFmWrites()) {
    keyOns += (write.reg >= 0xB0 && write.reg <= 0xB8 && (write.value & 0x20) != 0) ? 1 : 0;
  }
  return keyOns;
}

ReplayStep WaitStep(int64_t ns) {
  ReplayStep step;
  step.kind = ReplayStepKind::Wait;
  step.waitNs = ns;
  return step;
}

ReplayStep KeyStep(const std::string& key) {
  ReplayStep step;
  step.kind = ReplayStepKind::Key;
  step.key = key;
  return step;
}

struct ScreenCase {
  const char* name;
  std::function<void()> run;
  std::vector<std::string> keys;  // typed after half a second of waiting
  bool stepsTheSong;
};

// The default song loaded and at its start, so that the first step of it keys notes on.
void BeginWithTheSongAtItsStart(const std::vector<std::string>& keys) {
  std::vector<ReplayStep> steps = {WaitStep(500'000'000)};
  for (const std::string& key : keys) steps.push_back(KeyStep(key));
  steps.push_back(WaitStep(1'000'000'000'000));  // long enough never to end the script
  BeginMachine(INT64_MAX, steps);
  SetUpMatchStart();
  LoadBlockFont();
  gameSettings.gameSpeed = 2.0f;
  ASSERT_EQ(LoadSong(BOUNCETRON_DATA_DIR "/mking.zvr"), 1);
  RewindSong();
  ReplayClearFmWrites();
}

TEST(MusicSteps, OnlyTheReadyWaitTheSpeedScreenAndTheRallyPlayTheSong) {
  const ScreenCase cases[] = {
      {"Ready? wait",
       [] {
         ResetMatch();
         EXPECT_EQ(Serve(), Transfer::Continue);
       },
       {" "},
       true},
      {"speed screen", [] { SpeedScreen(); }, {enterKey}, true},
      {"rally",
       [] {
         ResetMatch();
         matchState.ballX = 152;
         matchState.ballY = 100;
         matchState.ballDirection = UpRight;
         for (int frame = 0; frame < 100; ++frame) ASSERT_EQ(RallyFrame(), Transfer::Continue);
       },
       {},
       true},
      {"two players' names and the controls question",
       [] { AskTwoPlayerNames(); },
       {"A", enterKey, "B", enterKey, "y", " "},
       false},
      {"one player's name", [] { AskOnePlayerName(); }, {enterKey, "n"}, false},
      {"difficulty screen", [] { DifficultyScreen(); }, {downArrowKey, enterKey}, false},
      {"reading page", [] { ReadingScreen(); }, {" "}, false},
      {"match end question",
       [] {
         ResetMatch();
         matchState.leftScore = 7;
         EXPECT_EQ(Serve(), Transfer::EnterMainMenu);
       },
       {"y"},
       false},
  };
  for (const ScreenCase& c : cases) {
    BeginWithTheSongAtItsStart(c.keys);
    c.run();
    EXPECT_EQ(ReplayPendingKeys(), 0u) << c.name;
    if (c.stepsTheSong) {
      EXPECT_GT(CountKeyOns(), 0) << c.name << ": the song did not play";
    } else {
      EXPECT_EQ(CountKeyOns(), 0) << c.name << ": the song moved on";
    }
  }
}

}  // namespace
