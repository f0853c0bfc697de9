// The sequencer: what each call of MusicTick writes to the chip and where it leaves each
// channel, on small songs whose every row is known.
#include "music/sequencer.h"

#include "music/song.h"
#include "support/music_test_support.h"

using namespace music_test;

namespace {

class Sequencer : public NoSongTest {
 protected:
  // Loads a song of these words and forgets the loader's own writes.
  void Load(int16_t channelCount, int16_t factor, std::vector<int16_t> words,
            std::vector<int16_t> enabled = {}) {
    SongFile song;
    song.channelCount = channelCount;
    song.noteBufferFactor = factor;
    song.words = std::move(words);
    song.enabled = std::move(enabled);
    ASSERT_EQ(LoadSong(WriteFile(folder / "song.zvr", song.Bytes())), SongLoaded);
    ReplayClearFmWrites();
  }

  // One call; returns what it wrote.
  std::vector<RegValue> Tick() {
    ReplayClearFmWrites();
    MusicTick();
    return LoggedWrites();
  }

  int16_t Position(int channel) const { return currentSong.channels[channel - 1].position; }
};

std::vector<RegValue> AllKeysOffWrites() {
  std::vector<RegValue> writes;
  for (int reg = 0xB0; reg <= 0xBF; ++reg) writes.push_back({reg, 0});
  return writes;
}

const std::vector<RegValue> none;
const std::vector<RegValue> keyOnD = {{0xA0, 0x81}, {0xB0, 0x31}};  // D, block 4
const std::vector<RegValue> keyOff = {{0xB0, 0x00}};

TEST_F(Sequencer, HeldNotesThenTheEndOfTheSong) {
  Load(1, 8, {253, 50, 68, 68, 251});

  EXPECT_EQ(Tick(), none);  // duration 0.5 s: command and argument in one call
  EXPECT_EQ(currentSong.channels[0].duration, 0.5f);
  EXPECT_EQ(Position(1), 3);

  EXPECT_EQ(Tick(), keyOnD);  // third row, word above 50: held
  EXPECT_EQ(currentSong.channels[0].holding, 1);
  AdvanceMs(490);
  EXPECT_EQ(Tick(), none);
  AdvanceMs(10);  // exactly 0.5 s after the key-on
  EXPECT_EQ(Tick(), keyOff);
  EXPECT_EQ(Position(1), 3);

  EXPECT_EQ(Tick(), keyOnD);  // the next row, started in the same call as the move
  EXPECT_EQ(Position(1), 4);
  AdvanceMs(499);
  EXPECT_EQ(Tick(), none);
  AdvanceMs(1);
  EXPECT_EQ(Tick(), keyOff);

  EXPECT_EQ(Tick(), AllKeysOffWrites());  // 251: rewound
  EXPECT_EQ(Position(1), 1);
  EXPECT_EQ(currentSong.channels[0].holding, 0);
  EXPECT_EQ(currentSong.channels[0].released, 0);
  EXPECT_EQ(currentSong.channels[0].duration, 0.5f);
}

TEST_F(Sequencer, NotesInTheFirstTwoRowsSoundOnUnheld) {
  Load(1, 8, {68, 68, 0, 68});
  EXPECT_EQ(Tick(), keyOnD);
  EXPECT_EQ(Position(1), 2);
  EXPECT_EQ(Tick(), keyOnD);
  EXPECT_EQ(Position(1), 3);
  EXPECT_EQ(Tick(), none);  // the empty step: one call
  EXPECT_EQ(Position(1), 4);
  EXPECT_EQ(Tick(), keyOnD);  // fourth row under an empty step: held
  EXPECT_EQ(currentSong.channels[0].holding, 1);
  EXPECT_EQ(Position(1), 4);
}

struct AboveCase {
  const char* name;
  int16_t command;
  int16_t argument;  // the word above the note
  bool held;
};

void PrintTo(const AboveCase& c, std::ostream* os) {
  *os << c.name << ": command " << c.command << ", word above " << c.argument
      << (c.held ? ", held" : ", not held");
}

class WordAbove : public Sequencer, public testing::WithParamInterface<AboveCase> {};

TEST_P(WordAbove, DecidesWhetherTheNoteIsHeld) {
  Load(1, 8, {GetParam().command, GetParam().argument, 68, 0});
  Tick();
  EXPECT_EQ(Tick(), keyOnD);
  EXPECT_EQ(currentSong.channels[0].holding, GetParam().held ? 1 : 0);
  EXPECT_EQ(Position(1), GetParam().held ? 3 : 4);
}

INSTANTIATE_TEST_SUITE_P(Words, WordAbove,
                         testing::Values(AboveCase{"Fifty", 253, 50, true},
                                         AboveCase{"JustBelowCommands", 253, 249, true},
                                         AboveCase{"FirstCommandValue", 253, 250, false},
                                         AboveCase{"NegativeIsBelow", 253, -5, true},
                                         AboveCase{"WaveformArgument300", 252, 300, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sequencer, WaitCommandKeysOffAtItsEndAndTheRowAfterItsArgumentFollows) {
  Load(1, 8, {68, 255, 30, 255, 0, 68});
  EXPECT_EQ(Tick(), keyOnD);  // row 0: unheld
  EXPECT_EQ(Tick(), none);    // the wait begins on its own row
  EXPECT_EQ(Position(1), 2);
  AdvanceMs(290);
  EXPECT_EQ(Tick(), none);
  AdvanceMs(10);
  EXPECT_EQ(Tick(), keyOff);
  EXPECT_EQ(Position(1), 3);  // onto the argument row
  // A wait of 0 ends in the call that starts it.
  EXPECT_EQ(Tick(), keyOff);
  EXPECT_EQ(Position(1), 5);
  EXPECT_EQ(Tick(), keyOnD);  // the row after the argument, on the next call
  EXPECT_EQ(Position(1), 6);
}

TEST_F(Sequencer, BlockAndWaveformCommandsTakeOneCallAndStayThroughARewind) {
  Load(1, 8, {254, 5, 252, 302, 68, 0, 251});
  EXPECT_EQ(Tick(), none);
  EXPECT_EQ(currentSong.channels[0].block, 5);
  EXPECT_EQ(Tick(), (std::vector<RegValue>{{0xE0, 0x02}}));
  EXPECT_EQ(currentSong.channels[0].waveform, 2);
  EXPECT_EQ(Tick(), (std::vector<RegValue>{{0xA0, 0x81}, {0xB0, 0x35}}));  // unheld under 302
  Tick();
  EXPECT_EQ(Tick(), AllKeysOffWrites());
  EXPECT_EQ(Position(1), 1);
  EXPECT_EQ(currentSong.channels[0].block, 5);
  EXPECT_EQ(currentSong.channels[0].waveform, 2);
}

TEST_F(Sequencer, EveryNoteCodeAndItsRegisters) {
  struct Note {
    int16_t code;
    int frequencyLow;
    int keyOnBase;
  };
  const Note notes[] = {{17, 0x6B, 0x21}, {68, 0x81, 0x21}, {18, 0x98, 0x21}, {69, 0xB0, 0x21},
                        {70, 0xCA, 0x21}, {20, 0xE5, 0x21}, {71, 0x02, 0x22}, {21, 0x20, 0x22},
                        {65, 0x41, 0x22}, {15, 0x63, 0x22}, {66, 0x87, 0x22}, {67, 0xAE, 0x22}};
  // Channel 3 of 3, after a block command: its own registers, block 2.
  for (const Note& note : notes) {
    Load(3, 8, {0, 0, 254, 0, 0, 2, 0, 0, 0, 0, 0, note.code});
    EXPECT_EQ(Tick(), none);
    EXPECT_EQ(Tick(), none);
    EXPECT_EQ(Tick(),
              (std::vector<RegValue>{{0xA2, note.frequencyLow}, {0xB2, 8 + note.keyOnBase}}))
        << "note " << note.code;
  }
}

TEST_F(Sequencer, OtherWordsKeyNothingOnButAHeldOneEndsInAKeyOff) {
  Load(1, 8, {50, -7, 0, 300, 0});
  EXPECT_EQ(Tick(), none);
  EXPECT_EQ(Tick(), none);
  EXPECT_EQ(Tick(), none);
  EXPECT_EQ(Tick(), none);  // 300 in the fourth row: held like a note
  EXPECT_EQ(Tick(), keyOff);
  EXPECT_EQ(Tick(), none);
}

TEST_F(Sequencer, EndCommandInChannelTwoStopsTheCallAtOnce) {
  Load(3, 8, {68, 251, 69, 0, 0, 0});
  EXPECT_EQ(Tick(), [] {
    std::vector<RegValue> writes = keyOnD;
    for (const RegValue& w : AllKeysOffWrites()) writes.push_back(w);
    return writes;
  }());
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(Position(c), 1) << "channel " << c;
}

struct WrapCase {
  int16_t channelCount;
  int16_t factor;
  std::vector<int16_t> positions;  // after each call
};

void PrintTo(const WrapCase& c, std::ostream* os) {
  *os << c.channelCount << " channels, factor " << c.factor << ", rows "
      << testing::PrintToString(c.positions);
}

class Wrap : public Sequencer, public testing::WithParamInterface<WrapCase> {};

TEST_P(Wrap, SteppingChannelGoesBackToRowOneOnceItReachesTheRealQuotient) {
  const WrapCase& c = GetParam();
  Load(c.channelCount, c.factor, {});
  for (size_t i = 0; i < c.positions.size(); ++i) {
    MusicTick();
    EXPECT_EQ(Position(1), c.positions[i]) << "after call " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, Wrap,
                         testing::Values(WrapCase{3, 10, {4, 7, 10, 13, 1, 4}},  // 40 / 3 = 13.3
                                         WrapCase{2, 5, {3, 5, 7, 1, 3}},        // 15 / 2 = 7.5
                                         WrapCase{1, 2, {2, 3, 1, 2}}),          // 4 / 1 = 4
                         [](const auto& info) {
                           return "N" + std::to_string(info.param.channelCount) + "L" +
                                  std::to_string((info.param.channelCount + 1) * info.param.factor);
                         });

TEST_F(Sequencer, HoldingChannelRunsPastTheEndAndReadsZeros) {
  // The buffer is all held notes: the channel goes past the last word and then wraps.
  Load(1, 2, {68, 68, 68, 68});
  Tick();
  Tick();
  EXPECT_EQ(Tick(), keyOnD);  // row 2, held with a duration of 0
  EXPECT_EQ(Tick(), keyOff);  // a zero-length hold ends on the following call
  EXPECT_EQ(Tick(), keyOnD);
  EXPECT_EQ(Tick(), keyOff);
  EXPECT_EQ(Tick(), none);  // row 4 lies past the buffer: an empty step
  EXPECT_EQ(Position(1), 1);
}

struct DayTimeCase {
  const char* name;
  double startSecondsSinceMidnight;
};

void PrintTo(const DayTimeCase& c, std::ostream* os) {
  *os << c.name << ": from " << c.startSecondsSinceMidnight << " s after midnight";
}

class HoldAtDayTime : public Sequencer, public testing::WithParamInterface<DayTimeCase> {};

// The game's clock reads seconds since midnight; a hold that spans midnight must still end
// when its time is up, not wait for a clock that went back to 0.
TEST_P(HoldAtDayTime, EndsWhenItsTimeIsUp) {
  ReplayOptions options;
  options.echoTextToStdout = false;
  options.startSecondsSinceMidnight = GetParam().startSecondsSinceMidnight;
  options.costs = ReplayCosts{0, 0, 0, 0};
  options.onScriptEnd = FailOnScriptEnd;
  ReplayBegin(options, {});
  Load(1, 8, {253, 50, 68, 69});
  Tick();
  ASSERT_EQ(Tick(), keyOnD);
  int elapsedMs = 0;
  std::vector<RegValue> writes;
  while (writes.empty() && elapsedMs < 2000) {
    AdvanceMs(10);
    elapsedMs += 10;
    writes = Tick();
  }
  EXPECT_EQ(writes, keyOff);
  EXPECT_EQ(elapsedMs, 500);
  EXPECT_EQ(Tick(), (std::vector<RegValue>{{0xA0, 0xB0}, {0xB0, 0x31}}));  // E, the next row
}

INSTANTIATE_TEST_SUITE_P(Starts, HoldAtDayTime,
                         testing::Values(DayTimeCase{"Noon", 43200.0},
                                         DayTimeCase{"QuarterSecondBeforeMidnight", 86399.75}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sequencer, NoSongMeansNothingAtAll) {
  MusicTick();
  EXPECT_TRUE(ReplayFmWrites().empty());
  EXPECT_EQ(currentSong.channelCount, 0);
  EXPECT_TRUE(currentSong.channels.empty());
  RewindSong();
  EXPECT_EQ(LoggedWrites(), AllKeysOffWrites());
}

TEST_F(Sequencer, DisabledChannelWritesNothingEvenItsEndCommand) {
  Load(2, 8, {68, 0, 255, 0, 10, 0, 251, 0, 252, 0, 301, 0}, {0, 1});
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Tick(), none) << "call " << i + 1;
    AdvanceMs(50);
  }
  // It still moves in the final pass of every call: 1, 3, .. 11, then back to 1.
  EXPECT_EQ(Position(1), 5);
}

}  // namespace
