// The soundtrack screen: the highlight, the song each arrow loads, and the way out.
#include "music/soundtrack_screen.h"

#include <unistd.h>

#include <algorithm>

#include "display/glyph_font.h"
#include "machine/keyboard.h"
#include "machine/screen.h"
#include "music/song.h"
#include "shell/game_state.h"
#include "support/music_test_support.h"

using namespace music_test;

namespace {

// The three songs told apart by their channel count and their first note.
SongFile SongWith(int16_t channelCount, int16_t firstNote) {
  SongFile song;
  song.channelCount = channelCount;
  song.words.assign(static_cast<size_t>(channelCount) * 4, 0);
  song.words[0] = firstNote;
  return song;
}

const std::vector<RegValue> keyOnA = {{0xA0, 0x41}, {0xB0, 0x32}};
const std::vector<RegValue> keyOnE = {{0xA0, 0xB0}, {0xB0, 0x31}};
const std::vector<RegValue> keyOnC = {{0xA0, 0xAE}, {0xB0, 0x32}};

class Soundtrack : public NoSongTest {
 protected:
  void SetUp() override {
    NoSongTest::SetUp();
    gameSettings = GameSettings{};
    WriteFile(folder / "mking.zvr", SongWith(1, 65).Bytes());
    WriteFile(folder / "sonata.zvr", SongWith(2, 69).Bytes());
    WriteFile(folder / "groovy.zvr", SongWith(3, 67).Bytes());
    char* here = getcwd(nullptr, 0);
    previousFolder = here;
    free(here);
    ASSERT_EQ(chdir(folder.c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(previousFolder.c_str()), 0); }

  void Run(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) ReplayQueueKey(key);
    SoundtrackScreen();
    EXPECT_EQ(ReplayPendingKeys(), 0u);
  }

  static bool Highlighted(int entry) {
    const auto& p = screen.palette[static_cast<size_t>(entry)];
    return p[0] == 50 && p[1] == 50 && p[2] == 0;
  }
  static bool Dimmed(int entry) {
    const auto& p = screen.palette[static_cast<size_t>(entry)];
    return p[0] == 13 && p[1] == 13 && p[2] == 0;
  }
  static int Loads() {
    const auto& writes = ReplayFmWrites();
    return static_cast<int>(std::count_if(writes.begin(), writes.end(),
                                          [](const FmRegisterWrite& w) { return w.reg == 0x01; }));
  }

  std::string previousFolder;
};

TEST_F(Soundtrack, LeavingAtOnceKeepsTheFirstSongRewoundEvenAfterAnotherWasChosen) {
  Run({downArrowKey, downArrowKey, enterKey});
  ASSERT_EQ(currentSong.channelCount, 3);
  ReplayClearFmWrites();

  Run({enterKey});
  EXPECT_EQ(gameSettings.songChoice, 1);
  EXPECT_EQ(currentSong.channelCount, 1);
  EXPECT_EQ(currentSong.channels[0].position, 1);
  EXPECT_TRUE(Highlighted(190));
  for (int entry = 191; entry <= 194; ++entry) EXPECT_TRUE(Dimmed(entry)) << "entry " << entry;
  // Loaded, stepped once (its first note), then silenced and rewound on the way out.
  const auto writes = LoggedWrites();
  ASSERT_EQ(writes.size(), 244u + 8u + 2u + 16u);
  EXPECT_EQ(std::vector<RegValue>(writes.begin() + 252, writes.begin() + 254), keyOnA);
  EXPECT_EQ(writes.back(), (RegValue{0xBF, 0}));
}

struct ArrowCase {
  const char* name;
  std::vector<std::string> keys;
  int16_t choice;
};

void PrintTo(const ArrowCase& c, std::ostream* os) {
  *os << c.name << ": keys " << testing::PrintToString(c.keys) << ", song " << c.choice;
}

class SoundtrackArrows : public Soundtrack, public testing::WithParamInterface<ArrowCase> {};

TEST_P(SoundtrackArrows, MoveTheHighlightAndLoadTheSong) {
  Run(GetParam().keys);
  const int16_t choice = GetParam().choice;
  EXPECT_EQ(gameSettings.songChoice, choice);
  EXPECT_EQ(currentSong.channelCount, choice);  // song n has n channels
  for (int entry = 190; entry <= 194; ++entry) {
    EXPECT_EQ(Highlighted(entry), entry == 189 + choice) << "entry " << entry;
  }
  // The opening load and one for every arrow.
  const auto arrows =
      std::count_if(GetParam().keys.begin(), GetParam().keys.end(),
                    [](const std::string& k) { return k == upArrowKey || k == downArrowKey; });
  EXPECT_EQ(Loads(), 1 + arrows);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SoundtrackArrows,
    testing::Values(
        ArrowCase{"Down", {downArrowKey, enterKey}, 2},
        ArrowCase{"DownDown", {downArrowKey, downArrowKey, enterKey}, 3},
        ArrowCase{"DownFromLastWraps", {downArrowKey, downArrowKey, downArrowKey, enterKey}, 1},
        ArrowCase{"UpFromFirstWraps", {upArrowKey, enterKey}, 3},
        ArrowCase{"UpUp", {upArrowKey, upArrowKey, enterKey}, 2},
        ArrowCase{"EscapeKeepsTheChoice", {downArrowKey, escapeKey}, 2},
        ArrowCase{"OtherKeysChangeNothing",
                  {"x", std::string(1, '\0') + "K", "h", " ", downArrowKey, "p", enterKey},
                  2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Soundtrack, OtherKeysNeitherRepaintNorReload) {
  Run({enterKey});
  const uint32_t plainChanges = screen.changeCount;
  BeginQuietReplay();
  Run({"x", std::string(1, '\0') + "K", "\t", std::string(1, '\0') + "M", enterKey});
  EXPECT_EQ(screen.changeCount, plainChanges);
  EXPECT_EQ(Loads(), 1);
}

TEST_F(Soundtrack, AChosenSongStartsFromItsFirstRowOnTheNextPass) {
  Run({downArrowKey, enterKey});
  const auto writes = LoggedWrites();
  // After the second load: its instruments, its first note, then the rewind's key-offs.
  const size_t secondLoad = 244 + 8 + 2;
  ASSERT_EQ(writes.size(), secondLoad + 244 + 16 + 2 + 16);
  EXPECT_EQ(writes[secondLoad], (RegValue{0x01, 0}));
  EXPECT_EQ(
      std::vector<RegValue>(writes.begin() + secondLoad + 260, writes.begin() + secondLoad + 262),
      keyOnE);
}

struct DrawnBox {
  const char* what;
  int firstColour;  // the pixels of these palette entries
  int lastColour;
  int left, top, right, bottom;  // their bounding box, every side included
};

// With a font of solid blocks each text covers a known box: where it starts, its steps,
// its slant and its length. Entries 190..192 belong to the titles alone.
TEST_F(Soundtrack, EachTextIsDrawnInItsPlaceStepsAndColour) {
  const auto savedFont = glyphFont;
  glyphFont.fill(0);
  for (int code = 32; code < 127; ++code) {
    for (int i = 0; i < 81; ++i) glyphFont[static_cast<size_t>(GlyphBlockStart(code) + i)] = 1;
  }
  Run({enterKey});
  glyphFont = savedFont;

  const DrawnBox boxes[] = {
      // Style 3 in entry 0: a ramp of 2 entries a row (row 0 stays 0) and shade 62 to the
      // left of and above every block.
      {"heading", 1, 62, 21, 9, 292, 37},
      // 32 glyphs, x step 1, rows 60..76 two apart, blocks 2 x 3, slanted by 0.4 y.
      {"first title", 190, 190, 9, 60, 304, 78},
      {"second title", 191, 191, 16, 90, 311, 108},
      {"third title", 192, 192, 58, 120, 263, 138},
      // Style 5 ramps 7 entries a row from 128 and shadows in 108 one pixel down and right.
      {"hint lines", 108, 184, 20, 160, 299, 184},
  };
  for (const DrawnBox& box : boxes) {
    int left = 320, top = 200, right = -1, bottom = -1;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const int colour = screen.pixels[static_cast<size_t>(y * 320 + x)];
        if (colour < box.firstColour || colour > box.lastColour) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    EXPECT_EQ(left, box.left) << box.what;
    EXPECT_EQ(top, box.top) << box.what;
    EXPECT_EQ(right, box.right) << box.what;
    EXPECT_EQ(bottom, box.bottom) << box.what;
  }
}

TEST_F(Soundtrack, AMissingSongMovesTheHighlightButKeepsTheOldSongOnASilentChip) {
  std::filesystem::remove(folder / "sonata.zvr");
  Run({downArrowKey, enterKey});
  EXPECT_EQ(gameSettings.songChoice, 2);
  EXPECT_TRUE(Highlighted(191));
  EXPECT_EQ(currentSong.channelCount, 1);
  const auto registers = RegistersFromLog();
  for (int reg = 0x20; reg <= 0x95; ++reg) EXPECT_EQ(registers[reg], 0) << "register " << reg;

  // Moving on to a song that loads makes it current, with its instruments in the chip.
  ReplayClearFmWrites();
  Run({upArrowKey, enterKey});
  EXPECT_EQ(currentSong.channelCount, 3);
  const auto writes = LoggedWrites();
  EXPECT_NE(std::find(writes.begin(), writes.end(), keyOnC[0]), writes.end());
}

}  // namespace
